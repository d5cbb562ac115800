// Font families found through fontconfig and baked into Dear ImGui's atlas, one font per
// family and size, rasterised at the UI scale so that text stays sharp. The atlas is built
// again when the scale changes.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

namespace fotarium::app::ui::kit {

enum class FontFamily { text, semibold, bold, symbols, icons, mono };
inline constexpr int font_family_count = 6;

struct FontFiles {
  std::array<std::string, font_family_count> paths;  // by FontFamily
  std::array<std::string, font_family_count> names;  // the family fontconfig answered with
};

// Asks fontconfig for the first of `families` that is installed, at `weight` (FC_WEIGHT_*).
// Answers with the file's path and the family found, or none when no candidate is installed.
std::optional<std::pair<std::string, std::string>> fontconfig_find(std::span<const char* const> families, int weight);

// The program's families: the first installed of the designed family, Noto Sans, DejaVu Sans
// (and the Material Icons font for icons). Fails with a sentence when a family is missing.
std::optional<FontFiles> find_font_files(std::string* error = nullptr);

class FontSet {
 public:
  // Bakes every family at its sizes into `atlas` for `scale` (pixels per point).
  // `icon_code_points` lists the glyphs of the icon family.
  bool build(ImFontAtlas& atlas, const FontFiles& files, float scale, std::span<const ImWchar> icon_code_points);
  // The baked font of that family closest to `size` points (draw it at `size`).
  ImFont* font(FontFamily family, float size) const;
  float scale() const { return scale_; }
  bool built() const { return built_; }

 private:
  struct Baked {
    float size;
    ImFont* font;
  };
  std::array<std::vector<Baked>, font_family_count> fonts_;
  std::vector<ImWchar> icon_ranges_;
  float scale_ = 1;
  bool built_ = false;
};

// Text measured in a family at a size (points), optionally wrapped at `wrap_width`.
ImVec2 text_size(const FontSet& fonts, FontFamily family, float size, std::string_view text, float wrap_width = 0);

// The longest prefix of `text` (whole UTF-8 characters) that, followed by "…", fits in
// `max_width`; the text itself when it fits.
std::string elide(const FontSet& fonts, FontFamily family, float size, std::string_view text, float max_width,
                  bool* cut = nullptr);

}  // namespace fotarium::app::ui::kit
