// Glyphs rasterised on demand (FreeType, light hinting) into atlas pages: textures of our own
// that text quads in Dear ImGui's draw lists sample. Outline glyphs go to one-channel coverage
// pages, colour emoji (bitmap strikes scaled to the size asked for) to colour pages. The
// pages together stay within a memory budget: when one more is needed, the page used least
// recently is emptied and reused, never one drawn from in the current frame.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "app/ui/kit/text/face_catalog.h"

namespace fotarium::app::ui::kit::text {

// Where the pages live: the window's OpenGL textures. Without one (tests, benchmarks) the
// glyphs are still rasterised and placed, and nothing is uploaded.
class GlyphTextures {
 public:
  virtual ~GlyphTextures() = default;
  // A texture of zeros; `color` pages have four bytes per pixel (straight RGBA), the others one
  // (coverage, drawn as white with that alpha).
  virtual ImTextureID create(int width, int height, bool color) = 0;
  virtual void update(ImTextureID texture, int x, int y, int width, int height, const std::uint8_t* pixels) = 0;
  virtual void destroy(ImTextureID texture) = 0;
};

struct GlyphKey {
  FaceId face = 0;
  std::uint32_t glyph = 0;
  std::int32_t size64 = 0;  // pixels in 26.6
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphSlot {
  std::int32_t page = -1;  // -1: nothing to draw (a space, or a glyph that could not be made)
  std::uint16_t x = 0, y = 0, width = 0, height = 0;  // pixels in the page
  std::int16_t left = 0, top = 0;  // the bitmap's offset from the pen: right, and up from the baseline
  bool color = false;
};

class GlyphCache {
 public:
  // Sides of the pages in pixels: colour pages take four bytes a pixel, and emoji are few.
  static constexpr int coverage_page_size = 1024;
  static constexpr int color_page_size = 512;
  static constexpr int page_size_of(bool color) { return color ? color_page_size : coverage_page_size; }

  GlyphCache(FaceCatalog& faces, std::size_t budget_bytes);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Drops every page and places glyphs on `textures` from now on (null for none).
  void set_textures(GlyphTextures* textures);
  // Starts a frame: pages over the budget that the last frame did not use are given back.
  void begin_frame(std::uint64_t frame);

  // The glyph's place, rasterised on first use; the reference stays valid while `epoch()`
  // does not change.
  const GlyphSlot& slot(const GlyphKey& key);
  // The glyph's place if it has one now, without rasterising it.
  const GlyphSlot* find(const GlyphKey& key) const {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &it->second;
  }
  // Records that the page is drawn from in this frame, which keeps it from being reused.
  void use_page(std::int32_t page) { pages_[static_cast<std::size_t>(page)].last_used = frame_; }
  ImTextureID texture(std::int32_t page) const { return pages_[static_cast<std::size_t>(page)].texture; }
  int page_size(std::int32_t page) const { return page_size_of(pages_[static_cast<std::size_t>(page)].color); }
  std::uint64_t epoch() const { return epoch_; }

  std::size_t bytes() const;
  std::size_t glyph_count() const { return slots_.size(); }
  std::size_t page_count() const { return pages_.size(); }

 private:
  struct KeyHash {
    std::size_t operator()(const GlyphKey& k) const {
      std::uint64_t v = (std::uint64_t{k.face} << 48) ^ (std::uint64_t{k.glyph} << 20) ^ static_cast<std::uint32_t>(k.size64);
      v ^= v >> 33;
      v *= 0xff51afd7ed558ccdull;
      return static_cast<std::size_t>(v ^ (v >> 33));
    }
  };
  struct Shelf {
    int y, height, x;
  };
  struct Page {
    ImTextureID texture = nullptr;
    bool color = false;
    std::vector<Shelf> shelves;
    int next_y = 0;
    std::uint64_t last_used = 0;
    std::vector<GlyphKey> keys;
    int size() const { return page_size_of(color); }
    std::size_t bytes() const { return static_cast<std::size_t>(size()) * size() * (color ? 4 : 1); }
  };

  GlyphSlot rasterise(const GlyphKey& key);
  // A place of `width` × `height` in a page of that kind, evicting or adding a page if needed.
  bool place(bool color, int width, int height, std::int32_t& page, int& x, int& y);
  bool place_in(Page& page, int width, int height, int& x, int& y);
  void empty_page(std::size_t index);
  std::size_t page_bytes() const;

  FaceCatalog& faces_;
  std::size_t budget_;
  GlyphTextures* textures_ = nullptr;
  std::vector<Page> pages_;
  std::unordered_map<GlyphKey, GlyphSlot, KeyHash> slots_;
  std::vector<std::uint8_t> staging_;
  std::uint64_t frame_ = 1;
  std::uint64_t epoch_ = 0;
};

}  // namespace fotarium::app::ui::kit::text
