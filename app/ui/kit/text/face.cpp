#include "app/ui/kit/text/face.h"

#include <algorithm>
#include <cstdlib>

#include FT_SIZES_H

namespace fotarium::app::ui::kit::text {

namespace {

// FreeType sizes kept per face: the sizes one screen uses, without setting a size (and running
// its hinting set-up) again for every glyph.
constexpr std::size_t kSizesPerFace = 24;

}  // namespace

std::unique_ptr<Face> Face::open(FT_Library library, const std::string& path, int index, std::string family) {
  std::unique_ptr<Face> face(new Face());
  face->path_ = path;
  face->index_ = index;
  face->family_ = std::move(family);
  // One mapping of the file serves both readers.
  face->blob_ = hb_blob_create_from_file_or_fail(path.c_str());
  if (!face->blob_) return nullptr;
  unsigned int length = 0;
  const char* data = hb_blob_get_data(face->blob_, &length);
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data), static_cast<FT_Long>(length), index,
                         &face->ft_) != 0)
    return nullptr;
  face->hb_face_ = hb_face_create(face->blob_, static_cast<unsigned int>(index));
  face->hb_font_ = hb_font_create(face->hb_face_);
  FT_Face ft = face->ft_;
  face->color_ = FT_HAS_COLOR(ft) && !FT_IS_SCALABLE(ft);
  face->upem_ = ft->units_per_EM > 0 ? ft->units_per_EM : static_cast<int>(hb_face_get_upem(face->hb_face_));
  if (face->upem_ <= 0) face->upem_ = 1000;
  hb_font_extents_t extents{};
  if (hb_font_get_h_extents(face->hb_font_, &extents) && extents.ascender > 0) {
    // hb_font's scale starts at the em, so its extents are in font units here.
    float em = static_cast<float>(face->upem_);
    face->ascender_ = static_cast<float>(extents.ascender) / em;
    face->descender_ = static_cast<float>(-extents.descender) / em;
    face->line_height_ = static_cast<float>(extents.ascender - extents.descender + extents.line_gap) / em;
  }
  return face;
}

Face::~Face() {
  for (SizeSlot& s : sizes_) FT_Done_Size(s.size);
  if (ft_) FT_Done_Face(ft_);
  if (hb_font_) hb_font_destroy(hb_font_);
  if (hb_face_) hb_face_destroy(hb_face_);
  if (blob_) hb_blob_destroy(blob_);
}

hb_font_t* Face::hb_at(std::int32_t size64) {
  if (size64 != hb_size_) {
    hb_font_set_scale(hb_font_, size64, size64);
    hb_size_ = size64;
  }
  return hb_font_;
}

FT_Size Face::size_for(std::int32_t size64) {
  auto it = std::find_if(sizes_.begin(), sizes_.end(), [&](const SizeSlot& s) { return s.size64 == size64; });
  if (it != sizes_.end()) {
    std::rotate(it, it + 1, sizes_.end());
    return sizes_.back().size;
  }
  if (sizes_.size() >= kSizesPerFace) {
    FT_Done_Size(sizes_.front().size);
    sizes_.erase(sizes_.begin());
  }
  FT_Size size = nullptr;
  if (FT_New_Size(ft_, &size) != 0) return nullptr;
  FT_Activate_Size(size);
  if (color_) {
    // The strike whose size is nearest above the one asked for, else the largest.
    int best = 0;
    for (int i = 0; i < ft_->num_fixed_sizes; ++i) {
      FT_Pos ppem = ft_->available_sizes[i].y_ppem, chosen = ft_->available_sizes[best].y_ppem;
      bool better = chosen < size64 ? ppem > chosen : (ppem >= size64 && ppem < chosen);
      if (better) best = i;
    }
    FT_Select_Size(ft_, best);
  } else {
    FT_Set_Char_Size(ft_, 0, size64, 72, 72);
  }
  sizes_.push_back({size64, size});
  return size;
}

FT_Face Face::ft_at(std::int32_t size64, float* bitmap_scale) {
  FT_Size size = size_for(size64);
  if (!size) return nullptr;
  FT_Activate_Size(size);
  if (bitmap_scale) {
    *bitmap_scale = 1.0f;
    if (color_ && ft_->size->metrics.y_ppem > 0)
      *bitmap_scale = static_cast<float>(size64) / 64.0f / static_cast<float>(ft_->size->metrics.y_ppem);
  }
  return ft_;
}

}  // namespace fotarium::app::ui::kit::text
