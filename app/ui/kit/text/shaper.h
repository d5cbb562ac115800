// Shaping of one line: the text is cut into runs of one direction, one script and one face
// (chosen per grapheme cluster), HarfBuzz shapes each run with the whole line as context, and
// the runs are put in visual order. Positions are pixels at the size asked for.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <hb.h>

#include "app/ui/kit/text/bidi.h"
#include "app/ui/kit/text/breaks.h"
#include "app/ui/kit/text/face_catalog.h"

namespace fotarium::app::ui::kit::text {

struct ShapedGlyph {
  std::uint32_t id = 0;       // glyph index in its face; 0 is the face's missing-glyph box
  std::uint32_t cluster = 0;  // byte offset of the first character it draws
  float x = 0, y = 0;         // pen position from the line's origin on the baseline (y down)
  float advance = 0;
  FaceId face = 0;
};

struct ShapedRun {
  std::uint32_t start = 0, end = 0;  // bytes of the text
  std::uint32_t first_glyph = 0, glyph_count = 0;
  float x = 0, width = 0;
  FaceId face = 0;
  bool rtl = false;
  hb_script_t script = HB_SCRIPT_COMMON;
};

// Glyphs and runs in visual order, left to right.
struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  std::vector<ShapedRun> runs;
  float width = 0;
  bool rtl = false;  // the paragraph's direction
};

class Shaper {
 public:
  Shaper(FaceCatalog& faces, Breaks& breaks);
  ~Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  // Shapes the well-formed `text` in `family` at `size64` pixels (26.6). With `font_units`
  // each run is shaped at its face's em instead, so that positions are in font units.
  void shape(std::string_view text, int family, std::int32_t size64, BaseDirection base, ShapedLine& out,
             bool font_units = false);
  // The grapheme cluster boundaries of the text shaped last (0 and its size included).
  const std::vector<std::uint32_t>& graphemes() const { return graphemes_; }
  FaceCatalog& faces() { return faces_; }
  // The language every run is shaped in (the process's locale, like HarfBuzz's own tools).
  hb_language_t language() const { return language_; }

 private:
  // The shaping plan of a face for a direction, script and language.
  hb_shape_plan_t* plan_for(Face& face, hb_buffer_t* buffer);

  struct Plan {
    hb_face_t* face;
    hb_segment_properties_t props;
    hb_shape_plan_t* plan;
  };
  FaceCatalog& faces_;
  Breaks& breaks_;
  std::vector<Plan> plans_;
  Bidi bidi_;
  hb_buffer_t* buffer_;
  hb_language_t language_;
  // Scratch kept between calls.
  std::vector<char32_t> code_points_;
  std::vector<std::uint32_t> offsets_, graphemes_;
  std::vector<std::uint8_t> levels_, run_levels_;
  std::vector<hb_script_t> scripts_;
  std::vector<ShapedRun> logical_runs_;
  std::vector<std::int32_t> order_;
};

}  // namespace fotarium::app::ui::kit::text
