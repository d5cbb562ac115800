// A text laid out for drawing and editing: paragraphs split at line feeds, wrapped at
// line-break opportunities (inside a word only at grapheme cluster boundaries, when the word
// alone is wider than the line), each line shaped on its own in its paragraph's direction;
// lines of a right-to-left paragraph are aligned right. Lengths are pixels internally; the
// accessors answer in points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/kit/geometry.h"
#include "app/ui/kit/text/glyph_cache.h"
#include "app/ui/kit/text/shaper.h"

namespace fotarium::app::ui::kit::text {

struct LayoutLine {
  std::uint32_t start = 0;  // first byte
  std::uint32_t end = 0;    // end of what is drawn: trailing spaces and the line feed excluded
  std::uint32_t next = 0;   // where the next line starts
  float x = 0;              // pixels from the layout's left edge
  ShapedLine shaped;        // clusters are byte offsets of the whole text
};

class TextLayout {
 public:
  std::string text;  // the well-formed text laid out
  std::vector<LayoutLine> lines;
  std::vector<std::uint32_t> graphemes;  // grapheme cluster boundaries of the whole text
  std::int32_t size64 = 0;               // font size in 26.6 pixels
  float scale = 1;                       // pixels per point
  float ascent = 0, line_height = 0;     // pixels
  float width_px = 0;
  bool rtl = false;     // the first paragraph's direction
  bool elided = false;  // the text was cut with "…" to fit

  // The laid-out size in points: the widest line, and one line height per line.
  Vec2 size() const;
  float line_height_points() const { return line_height / scale; }
  // True when some character is drawn as the missing-glyph box.
  bool has_missing_glyphs() const;

  // Caret geometry in points from the layout's top-left for a byte offset at a grapheme
  // boundary: its x, the top of its line, and the line.
  struct Caret {
    float x = 0, top = 0;
    std::size_t line = 0;
  };
  Caret caret(std::uint32_t offset) const;
  // The grapheme boundary nearest to a point (points from the top-left).
  std::uint32_t hit(Vec2 point) const;
  std::size_t line_of(std::uint32_t offset) const;
  // The rectangles (points from the top-left) covering the text between two offsets.
  void selection_rects(std::uint32_t a, std::uint32_t b, std::vector<Rect>& out) const;

  // The glyphs' quads in whole pixels from the layout's (pixel-aligned) top-left, with their
  // places in the atlas; valid while the glyph cache's epoch equals `quads_epoch`. Glyphs
  // that draw nothing (spaces) have none.
  struct Quad {
    std::int32_t x, y;                    // top-left in pixels from the layout's origin
    std::uint16_t width, height;          // pixels
    std::uint16_t atlas_x, atlas_y;       // top-left in the page
    std::int16_t page;
    bool color;
  };
  mutable std::vector<Quad> quads;
  mutable std::vector<std::uint32_t> line_quads;  // where each line's quads start, and the end
  mutable std::uint64_t quads_epoch = ~std::uint64_t{0};

  std::size_t bytes() const;

 private:
  struct Box {
    std::uint32_t start, end;
    float x0, x1;
    bool rtl;
  };
  void boxes(const LayoutLine& line, std::vector<Box>& out) const;
  float x_in_box(const Box& box, std::uint32_t offset) const;
};

// Lays out the well-formed `text`; `wrap_px` of 0 or less keeps each paragraph on one line.
void build_layout(Shaper& shaper, Breaks& breaks, std::string_view text, int family, std::int32_t size64,
                  float scale, float wrap_px, TextLayout& out);

}  // namespace fotarium::app::ui::kit::text
