#include "app/ui/kit/fonts.h"

#include <cmath>
#include <strings.h>

#include <fontconfig/fontconfig.h>

#include "app/ui/kit/text/font_pattern.h"

namespace fotarium::app::ui::kit {

namespace {

struct Wanted {
  std::vector<const char*> families;
  int weight;
};

}  // namespace

std::optional<FoundFont> fontconfig_find(std::span<const char* const> families, int weight) {
  if (!FcInit()) return std::nullopt;
  for (const char* family : families) {
    FcPattern* pattern = text::family_pattern(family, weight);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) continue;
    FcChar8* found_family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    std::optional<FoundFont> answer;
    // fontconfig always answers with something; only the family asked for counts.
    if (FcPatternGetString(match, FC_FAMILY, 0, &found_family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(found_family), family) == 0) {
      answer = FoundFont{reinterpret_cast<const char*>(file), reinterpret_cast<const char*>(found_family), index};
    }
    FcPatternDestroy(match);
    if (answer) return answer;
  }
  return std::nullopt;
}

std::optional<FontFiles> find_font_files(std::string* error) {
  const std::array<Wanted, font_family_count> wanted = {{
      {{"Segoe UI", "Noto Sans", "DejaVu Sans"}, FC_WEIGHT_REGULAR},
      {{"Segoe UI Semibold", "Segoe UI", "Noto Sans", "DejaVu Sans"}, FC_WEIGHT_SEMIBOLD},
      {{"Segoe UI", "Noto Sans", "DejaVu Sans"}, FC_WEIGHT_BOLD},
      {{"Segoe UI Symbol", "DejaVu Sans"}, FC_WEIGHT_REGULAR},
      {{"Segoe Fluent Icons", "Segoe MDL2 Assets", "Material Icons"}, FC_WEIGHT_REGULAR},
      {{"Noto Sans Mono", "DejaVu Sans Mono"}, FC_WEIGHT_REGULAR},
  }};
  static const char* const kNames[] = {"text", "semibold", "bold", "symbols", "icons", "monospace"};
  FontFiles files;
  for (int i = 0; i < font_family_count; ++i) {
    auto found = fontconfig_find(wanted[i].families, wanted[i].weight);
    if (!found) {
      if (error) *error = std::string("No font was found for the family “") + kNames[i] + "”.";
      return std::nullopt;
    }
    files.paths[i] = found->path;
    files.names[i] = found->family;
    files.indexes[i] = found->index;
  }
  return files;
}

FontSet::FontSet() : engine_(std::make_unique<text::Engine>()) {}
FontSet::~FontSet() = default;

bool FontSet::load(const FontFiles& files, std::string* error) {
  static const int kWeights[] = {FC_WEIGHT_REGULAR, FC_WEIGHT_SEMIBOLD, FC_WEIGHT_BOLD,
                                 FC_WEIGHT_REGULAR, FC_WEIGHT_REGULAR,  FC_WEIGHT_REGULAR};
  std::array<text::FamilySource, font_family_count> sources;
  for (int i = 0; i < font_family_count; ++i) {
    auto& s = sources[static_cast<std::size_t>(i)];
    s.path = files.paths[i];
    s.index = files.indexes[i];
    s.name = files.names[i];
    s.weight = kWeights[i];
    // The text families draw symbols and punctuation they lack from the symbols family.
    s.symbol_fallback = i <= static_cast<int>(FontFamily::bold);
  }
  return engine_->open(sources, error);
}

void FontSet::begin_frame(std::uint64_t frame, float pixels_per_point) {
  if (std::isfinite(pixels_per_point) && pixels_per_point > 0 && pixels_per_point != scale_) {
    // Texts laid out at the old scale are not drawn again: their memory serves the new ones.
    scale_ = pixels_per_point;
    engine_->forget_layouts();
  }
  engine_->begin_frame(frame);
}

std::int32_t FontSet::size64(float size) const {
  return static_cast<std::int32_t>(std::lround(std::clamp(size, 1.0f, 512.0f) * scale_ * 64.0f));
}

const text::TextLayout& FontSet::layout(FontFamily family, float size, std::string_view text, float wrap_width) const {
  return engine_->layout(static_cast<int>(family), size64(size), scale_, text, wrap_width > 0 ? wrap_width * scale_ : 0);
}

void FontSet::draw(ImDrawList* list, const text::TextLayout& layout, Vec2 pos, ImU32 color) const {
  engine_->draw(list, layout, pos, color);
}

const text::TextLayout& FontSet::elided(FontFamily family, float size, std::string_view text, float max_width) const {
  return engine_->elided(static_cast<int>(family), size64(size), scale_, text, max_width * scale_);
}

ImVec2 text_size(const FontSet& fonts, FontFamily family, float size, std::string_view text, float wrap_width) {
  if (!fonts.loaded()) return ImVec2(0, size);
  return fonts.layout(family, size, text, wrap_width).size();
}

std::string elide(const FontSet& fonts, FontFamily family, float size, std::string_view text, float max_width,
                  bool* cut) {
  if (!fonts.loaded()) {
    if (cut) *cut = false;
    return std::string(text);
  }
  const text::TextLayout& shown = fonts.elided(family, size, text, max_width);
  if (cut) *cut = shown.elided;
  return shown.elided ? shown.text : std::string(text);
}

}  // namespace fotarium::app::ui::kit
