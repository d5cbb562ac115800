#include "app/ui/kit/text/bidi.h"

#include <unicode/ubidi.h>

#include "app/ui/kit/text/utf8.h"

namespace fotarium::app::ui::kit::text {

Bidi::Bidi() : bidi_(ubidi_open()) {}

Bidi::~Bidi() {
  if (bidi_) ubidi_close(static_cast<UBiDi*>(bidi_));
}

bool Bidi::levels(std::string_view text, std::span<const std::uint32_t> offsets, BaseDirection base,
                  std::vector<std::uint8_t>& out) {
  out.assign(offsets.size(), base == BaseDirection::right_to_left ? 1 : 0);
  if (base != BaseDirection::right_to_left && !may_need_bidi(text)) return false;
  auto* bidi = static_cast<UBiDi*>(bidi_);
  if (!bidi) return base == BaseDirection::right_to_left;
  Utf16 u = to_utf16(text);
  UBiDiLevel para = base == BaseDirection::automatic       ? UBIDI_DEFAULT_LTR
                    : base == BaseDirection::right_to_left ? UBiDiLevel{1}
                                                           : UBiDiLevel{0};
  UErrorCode status = U_ZERO_ERROR;
  ubidi_setPara(bidi, u.units.data(), static_cast<int32_t>(u.units.size()), para, nullptr, &status);
  if (U_FAILURE(status)) return base == BaseDirection::right_to_left;
  const UBiDiLevel* levels = ubidi_getLevels(bidi, &status);
  if (U_FAILURE(status) || !levels) return base == BaseDirection::right_to_left;
  // Code point k starts at byte offsets[k]; walk the UTF-16 units alongside.
  std::size_t unit = 0;
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    while (unit < u.units.size() && u.byte_of_unit[unit] < offsets[k]) ++unit;
    if (unit < u.units.size()) out[k] = levels[unit];
  }
  return (ubidi_getParaLevel(bidi) & 1) != 0;
}

void Bidi::visual_order(std::span<const std::uint8_t> run_levels, std::vector<std::int32_t>& order) {
  order.resize(run_levels.size());
  if (run_levels.empty()) return;
  ubidi_reorderVisual(run_levels.data(), static_cast<int32_t>(run_levels.size()), order.data());
}

}  // namespace fotarium::app::ui::kit::text
