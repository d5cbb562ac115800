// One font face, opened once and shared by every family that uses it: the file mapped into
// memory once, HarfBuzz reading its OpenType tables for shaping and FreeType reading its
// outlines (or its colour bitmaps) for glyphs. Opening a face reads no glyph.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace fotarium::app::ui::kit::text {

using FaceId = std::uint16_t;

class Face {
 public:
  // Opens face `index` of the font file; none when the file cannot be read as a font.
  static std::unique_ptr<Face> open(FT_Library library, const std::string& path, int index, std::string family);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  const std::string& path() const { return path_; }
  int index() const { return index_; }
  const std::string& family() const { return family_; }
  int units_per_em() const { return upem_; }
  // Ascender, descender (below the baseline, positive) and line height in ems.
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }
  float line_height() const { return line_height_; }
  // Colour bitmaps (emoji) in fixed strikes, scaled to the size asked for.
  bool color() const { return color_; }

  std::uint32_t glyph_of(char32_t c) const { return FT_Get_Char_Index(ft_, c); }
  bool covers(char32_t c) const { return glyph_of(c) != 0; }

  hb_face_t* hb_face() const { return hb_face_; }
  // HarfBuzz's font at `size64` (pixels in 26.6), for shaping.
  hb_font_t* hb_at(std::int32_t size64);
  // FreeType's face set to `size64` pixels (an outline face) or to the strike that best
  // serves it (a bitmap face); the scale from the strike to the size asked for comes back.
  FT_Face ft_at(std::int32_t size64, float* bitmap_scale);

 private:
  Face() = default;
  FT_Size size_for(std::int32_t size64);

  std::string path_, family_;
  int index_ = 0;
  hb_blob_t* blob_ = nullptr;
  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  std::int32_t hb_size_ = -1;
  FT_Face ft_ = nullptr;
  struct SizeSlot {
    std::int32_t size64;
    FT_Size size;
  };
  std::vector<SizeSlot> sizes_;  // most recently used last
  int upem_ = 1000;
  float ascender_ = 0.8f, descender_ = 0.2f, line_height_ = 1.2f;
  bool color_ = false;
};

}  // namespace fotarium::app::ui::kit::text
