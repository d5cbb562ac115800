#include "app/ui/kit/text/bidi.h"

#include <algorithm>

#include <unicode/ubidi.h>

namespace fotarium::app::ui::kit::text {

namespace {

// The right-to-left scripts' blocks and the bidirectional controls: text without any of
// them is left to right throughout.
bool right_to_left_or_control(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x061C ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

Bidi::Bidi() : bidi_(ubidi_open()) {}

Bidi::~Bidi() {
  if (bidi_) ubidi_close(static_cast<UBiDi*>(bidi_));
}

bool Bidi::levels(std::span<const char32_t> code_points, BaseDirection base, std::vector<std::uint8_t>& out) {
  bool forced_rtl = base == BaseDirection::right_to_left;
  out.assign(code_points.size(), forced_rtl ? 1 : 0);
  if (!forced_rtl && std::none_of(code_points.begin(), code_points.end(), right_to_left_or_control)) return false;
  auto* bidi = static_cast<UBiDi*>(bidi_);
  if (!bidi) return forced_rtl;
  std::u16string units;
  units.reserve(code_points.size() + 8);
  for (char32_t c : code_points) {
    if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  UBiDiLevel para = base == BaseDirection::automatic ? UBIDI_DEFAULT_LTR : forced_rtl ? UBiDiLevel{1} : UBiDiLevel{0};
  UErrorCode status = U_ZERO_ERROR;
  ubidi_setPara(bidi, units.data(), static_cast<int32_t>(units.size()), para, nullptr, &status);
  const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
  if (U_FAILURE(status) || !levels) return forced_rtl;
  std::size_t unit = 0;
  for (std::size_t k = 0; k < code_points.size(); ++k) {
    out[k] = levels[unit];
    unit += code_points[k] >= 0x10000 ? 2 : 1;
  }
  return (ubidi_getParaLevel(bidi) & 1) != 0;
}

void Bidi::visual_order(std::span<const std::uint8_t> run_levels, std::vector<std::int32_t>& order) {
  order.resize(run_levels.size());
  if (run_levels.empty()) return;
  ubidi_reorderVisual(run_levels.data(), static_cast<int32_t>(run_levels.size()), order.data());
}

}  // namespace fotarium::app::ui::kit::text
