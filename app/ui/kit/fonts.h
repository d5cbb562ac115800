// The program's font families, found through fontconfig, and the text engine that lays out
// and draws every text of the window in them, in any script the installed fonts cover.
// Sizes and positions are points; glyphs are rasterised on demand at the UI scale.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "app/ui/kit/geometry.h"
#include "app/ui/kit/text/engine.h"

namespace fotarium::app::ui::kit {

enum class FontFamily { text, semibold, bold, symbols, icons, mono };
inline constexpr int font_family_count = 6;
static_assert(font_family_count == text::family_slots);

struct FontFiles {
  std::array<std::string, font_family_count> paths;  // by FontFamily
  std::array<std::string, font_family_count> names;  // the family fontconfig answered with
  std::array<int, font_family_count> indexes{};      // the face in a collection file
};

// Asks fontconfig for the first of `families` that is installed, at `weight` (FC_WEIGHT_*).
// Answers with the file's path, the family found and the face's index, or none when no
// candidate is installed.
struct FoundFont {
  std::string path, family;
  int index = 0;
};
std::optional<FoundFont> fontconfig_find(std::span<const char* const> families, int weight);

// The program's families: the first installed of the designed family, Noto Sans, DejaVu Sans
// (and the Material Icons font for icons). Fails with a sentence when a family is missing.
std::optional<FontFiles> find_font_files(std::string* error = nullptr);

class FontSet {
 public:
  FontSet();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Opens the families' faces (no glyph is made ahead); false with a sentence on failure.
  bool load(const FontFiles& files, std::string* error = nullptr);
  bool loaded() const { return engine_->opened(); }
  // Where glyph pages live (the window's textures); none keeps them off any device.
  void set_textures(text::GlyphTextures* textures) { engine_->set_textures(textures); }
  // Each frame: the frame number (for the caches' ages) and the pixels per point to
  // rasterise at.
  void begin_frame(std::uint64_t frame, float pixels_per_point);
  float scale() const { return scale_; }

  // `text` in a family at `size` points, wrapped at `wrap_width` points when positive. Valid
  // until the next frame begins.
  const text::TextLayout& layout(FontFamily family, float size, std::string_view text, float wrap_width = 0) const;
  // Draws a layout with its top-left at `pos`, in a straight-alpha colour.
  void draw(ImDrawList* list, const text::TextLayout& layout, Vec2 pos, ImU32 color) const;
  // `text` on one line as shown in `max_width`: whole, or cut with "…" (then `elided`).
  const text::TextLayout& elided(FontFamily family, float size, std::string_view text, float max_width) const;

  text::Engine& engine() const { return *engine_; }

 private:
  std::int32_t size64(float size) const;

  std::unique_ptr<text::Engine> engine_;
  float scale_ = 1;
};

// Text measured in a family at a size (points), optionally wrapped at `wrap_width`: the widest
// line and one line height per line.
ImVec2 text_size(const FontSet& fonts, FontFamily family, float size, std::string_view text, float wrap_width = 0);

// The text as shown in `max_width`: the longest run of whole grapheme clusters from its start
// that, followed by "…", fits; the text itself when it fits.
std::string elide(const FontSet& fonts, FontFamily family, float size, std::string_view text, float max_width,
                  bool* cut = nullptr);

}  // namespace fotarium::app::ui::kit
