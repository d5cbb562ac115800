#include "app/ui/kit/text/glyph_cache.h"

#include <algorithm>
#include <cmath>

namespace fotarium::app::ui::kit::text {

namespace {

// One empty pixel around every glyph, so that sampling never reaches a neighbour.
constexpr int kPadding = 1;
// Map entries cost about this much beside the pages.
constexpr std::size_t kBytesPerEntry = 64;

// Scales a premultiplied BGRA bitmap by `scale` with an area average, and
// writes straight RGBA into `out` (out_width × out_height, inside a border of kPadding).
void scale_color_bitmap(const FT_Bitmap& bitmap, float scale, int out_width, int out_height, std::uint8_t* out,
                        int out_stride) {
  float inverse = 1.0f / scale;
  for (int oy = 0; oy < out_height; ++oy) {
    float y0 = static_cast<float>(oy) * inverse, y1 = std::min(y0 + inverse, static_cast<float>(bitmap.rows));
    for (int ox = 0; ox < out_width; ++ox) {
      float x0 = static_cast<float>(ox) * inverse, x1 = std::min(x0 + inverse, static_cast<float>(bitmap.width));
      float sum[4] = {0, 0, 0, 0}, area = 0;
      for (int sy = static_cast<int>(y0); static_cast<float>(sy) < y1; ++sy) {
        float wy = std::min(y1, static_cast<float>(sy + 1)) - std::max(y0, static_cast<float>(sy));
        const std::uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(sy) * bitmap.pitch;
        for (int sx = static_cast<int>(x0); static_cast<float>(sx) < x1; ++sx) {
          float w = wy * (std::min(x1, static_cast<float>(sx + 1)) - std::max(x0, static_cast<float>(sx)));
          const std::uint8_t* p = row + sx * 4;
          for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
          area += w;
        }
      }
      std::uint8_t* o = out + static_cast<std::ptrdiff_t>(oy) * out_stride + ox * 4;
      float a = area > 0 ? sum[3] / area : 0;
      if (a < 0.5f) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      // BGRA premultiplied in, RGBA straight out.
      auto straight = [&](float channel) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(channel / area * 255.0f / a), 0L, 255L));
      };
      o[0] = straight(sum[2]);
      o[1] = straight(sum[1]);
      o[2] = straight(sum[0]);
      o[3] = static_cast<std::uint8_t>(std::clamp(std::lround(a), 0L, 255L));
    }
  }
}

}  // namespace

GlyphCache::GlyphCache(FaceCatalog& faces, std::size_t budget_bytes) : faces_(faces), budget_(budget_bytes) {}

GlyphCache::~GlyphCache() { set_textures(nullptr); }

void GlyphCache::set_textures(GlyphTextures* textures) {
  if (textures_)
    for (Page& p : pages_)
      if (p.texture) textures_->destroy(p.texture);
  pages_.clear();
  slots_.clear();
  ++epoch_;
  textures_ = textures;
}

std::size_t GlyphCache::page_bytes() const {
  std::size_t total = 0;
  for (const Page& p : pages_) total += p.bytes();
  return total;
}

std::size_t GlyphCache::bytes() const { return page_bytes() + slots_.size() * kBytesPerEntry; }

void GlyphCache::begin_frame(std::uint64_t frame) {
  frame_ = frame;
  // Pages added over the budget while a frame drew from every page are given back before the
  // next frame draws: nothing drawn before this frame is still waiting to be rendered.
  while (bytes() > budget_) {
    std::size_t oldest = pages_.size();
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (pages_[i].last_used < frame_ && (oldest == pages_.size() || pages_[i].last_used < pages_[oldest].last_used))
        oldest = i;
    if (oldest == pages_.size()) break;
    empty_page(oldest);
    if (textures_ && pages_[oldest].texture) textures_->destroy(pages_[oldest].texture);
    // Slots refer to pages by index: the last page moves into the hole.
    std::size_t last = pages_.size() - 1;
    if (oldest != last) {
      for (const GlyphKey& k : pages_[last].keys) slots_[k].page = static_cast<std::int32_t>(oldest);
      pages_[oldest] = std::move(pages_[last]);
    }
    pages_.pop_back();
  }
}

void GlyphCache::empty_page(std::size_t index) {
  Page& p = pages_[index];
  for (const GlyphKey& k : p.keys) slots_.erase(k);
  p.keys.clear();
  p.shelves.clear();
  p.next_y = 0;
  ++epoch_;
}

bool GlyphCache::place_in(Page& page, int width, int height, int& x, int& y) {
  for (Shelf& s : page.shelves) {
    // A shelf serves glyphs a little lower than itself, not much lower.
    if (height <= s.height && height * 4 >= s.height * 3 - 4 && s.x + width <= page.size()) {
      x = s.x;
      y = s.y;
      s.x += width;
      return true;
    }
  }
  int shelf_height = (height + 3) / 4 * 4;
  if (page.next_y + shelf_height > page.size() || width > page.size()) return false;
  page.shelves.push_back({page.next_y, shelf_height, width});
  x = 0;
  y = page.next_y;
  page.next_y += shelf_height;
  return true;
}

bool GlyphCache::place(bool color, int width, int height, std::int32_t& page_index, int& x, int& y) {
  if (width > page_size_of(color) || height > page_size_of(color)) return false;
  for (std::size_t i = pages_.size(); i-- > 0;) {
    if (pages_[i].color == color && place_in(pages_[i], width, height, x, y)) {
      page_index = static_cast<std::int32_t>(i);
      return true;
    }
  }
  Page fresh;
  fresh.color = color;
  if (bytes() + fresh.bytes() > budget_) {
    // The page of this kind used least recently, when no glyph of this frame is on it.
    std::size_t oldest = pages_.size();
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (pages_[i].color == color && pages_[i].last_used < frame_ &&
          (oldest == pages_.size() || pages_[i].last_used < pages_[oldest].last_used))
        oldest = i;
    if (oldest != pages_.size()) {
      empty_page(oldest);
      if (place_in(pages_[oldest], width, height, x, y)) {
        page_index = static_cast<std::int32_t>(oldest);
        return true;
      }
    }
  }
  // Under the budget, or every page holds glyphs of this frame: a new page, given back by
  // begin_frame once the budget allows.
  fresh.texture = textures_ ? textures_->create(fresh.size(), fresh.size(), color) : nullptr;
  fresh.last_used = frame_;
  pages_.push_back(std::move(fresh));
  page_index = static_cast<std::int32_t>(pages_.size() - 1);
  return place_in(pages_.back(), width, height, x, y);
}

GlyphSlot GlyphCache::rasterise(const GlyphKey& key) {
  GlyphSlot slot;
  Face& face = faces_.face(key.face);
  float bitmap_scale = 1;
  FT_Face ft = face.ft_at(key.size64, &bitmap_scale);
  if (!ft) return slot;
  FT_Int32 flags = face.color() ? FT_LOAD_COLOR : (FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP);
  if (FT_HAS_COLOR(ft)) flags |= FT_LOAD_COLOR;
  if (FT_Load_Glyph(ft, key.glyph, flags) != 0) return slot;
  FT_GlyphSlot g = ft->glyph;
  if (g->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(g, FT_RENDER_MODE_LIGHT) != 0) return slot;
  const FT_Bitmap& bitmap = g->bitmap;
  bool color = bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
  if (!color && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return slot;
  if (bitmap.width == 0 || bitmap.rows == 0) return slot;

  int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
  float left = static_cast<float>(g->bitmap_left), top = static_cast<float>(g->bitmap_top);
  if (color && std::fabs(bitmap_scale - 1.0f) > 1e-3f) {
    width = std::max(1, static_cast<int>(std::lround(width * bitmap_scale)));
    height = std::max(1, static_cast<int>(std::lround(height * bitmap_scale)));
    left *= bitmap_scale;
    top *= bitmap_scale;
  } else {
    bitmap_scale = 1;
  }
  int cell_w = width + 2 * kPadding, cell_h = height + 2 * kPadding;
  std::int32_t page = -1;
  int x = 0, y = 0;
  if (!place(color, cell_w, cell_h, page, x, y)) return slot;

  int bpp = color ? 4 : 1;
  int stride = cell_w * bpp;
  staging_.assign(static_cast<std::size_t>(stride) * cell_h, 0);
  std::uint8_t* inner = staging_.data() + kPadding * stride + kPadding * bpp;
  if (color) {
    scale_color_bitmap(bitmap, bitmap_scale, width, height, inner, stride);
  } else {
    for (int row = 0; row < height; ++row)
      std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch, width, inner + row * stride);
  }
  Page& p = pages_[static_cast<std::size_t>(page)];
  if (textures_ && p.texture) textures_->update(p.texture, x, y, cell_w, cell_h, staging_.data());
  p.keys.push_back(key);
  slot.page = page;
  slot.color = color;
  slot.x = static_cast<std::uint16_t>(x + kPadding);
  slot.y = static_cast<std::uint16_t>(y + kPadding);
  slot.width = static_cast<std::uint16_t>(width);
  slot.height = static_cast<std::uint16_t>(height);
  slot.left = static_cast<std::int16_t>(std::lround(left));
  slot.top = static_cast<std::int16_t>(std::lround(top));
  return slot;
}

const GlyphSlot& GlyphCache::slot(const GlyphKey& key) {
  auto it = slots_.find(key);
  if (it != slots_.end()) return it->second;
  GlyphSlot made = rasterise(key);
  return slots_.emplace(key, made).first->second;
}

}  // namespace fotarium::app::ui::kit::text
