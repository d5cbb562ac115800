// The text engine: faces, shaping, breaks, the glyph cache and a cache of laid-out texts
// keyed by text, family, size and wrap width, so that a label drawn again costs a lookup.
// Both caches are bounded; laid-out texts not used for a while are dropped at the start of a
// frame, so a layout handed out stays valid until the next frame begins.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <imgui.h>

#include "app/ui/kit/text/layout.h"

namespace fotarium::app::ui::kit::text {

struct EngineLimits {
  std::size_t glyph_bytes = 32u << 20;   // atlas pages and their index
  std::size_t layout_bytes = 16u << 20;  // laid-out texts kept for the next frames
};

class Engine {
 public:
  explicit Engine(EngineLimits limits = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool open(const std::array<FamilySource, family_slots>& families, std::string* error);
  bool opened() const { return faces_.opened(); }
  void set_textures(GlyphTextures* textures) { glyphs_.set_textures(textures); }
  void begin_frame(std::uint64_t frame);
  // Drops every laid-out text (a change of scale: none of them is drawn again). Called only
  // between frames.
  void forget_layouts();

  // The text laid out at `size64` pixels for `scale` pixels per point, wrapped at `wrap_px`
  // (0: not wrapped). Before the faces are opened every text is laid out as nothing.
  const TextLayout& layout(int family, std::int32_t size64, float scale, std::string_view text, float wrap_px);
  // The text laid out on one line as it is shown in `max_px`: whole when it fits, else the
  // longest run of whole grapheme clusters from its start that fits with "…" after it.
  const TextLayout& elided(int family, std::int32_t size64, float scale, std::string_view text, float max_px);
  // Draws the layout with its top-left at `pos` (points), glyphs on whole device pixels.
  void draw(ImDrawList* list, const TextLayout& layout, Vec2 pos, ImU32 color);

  FaceCatalog& faces() { return faces_; }
  Shaper& shaper() { return shaper_; }
  Breaks& breaks() { return breaks_; }
  GlyphCache& glyphs() { return glyphs_; }
  std::size_t layout_bytes() const { return layout_bytes_; }
  std::size_t layout_count() const { return layouts_.size(); }

 private:
  // `wrap` is the wrap width in 26.6 pixels (0: none); a text cut to fit `w` has −1 − w.
  struct Key {
    std::string text;
    std::int32_t size64, wrap;
    float scale;
    int family;
  };
  struct KeyView {
    std::string_view text;
    std::int32_t size64, wrap;
    float scale;
    int family;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const;
    std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.size64, k.wrap, k.scale, k.family}); }
  };
  struct KeyEqual {
    using is_transparent = void;
    static KeyView view(const Key& k) { return {k.text, k.size64, k.wrap, k.scale, k.family}; }
    static KeyView view(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      KeyView x = view(a), y = view(b);
      return x.size64 == y.size64 && x.wrap == y.wrap && x.scale == y.scale && x.family == y.family && x.text == y.text;
    }
  };
  struct Entry {
    std::unique_ptr<TextLayout> layout;
    std::uint64_t last_used = 0;
    std::size_t bytes = 0;
  };
  void trim();
  const TextLayout* cached(const KeyView& key);
  // The text itself when it is well-formed UTF-8, else a copy with U+FFFD in place of what is not.
  std::string_view well_formed(std::string_view text);
  const TextLayout& remember(Key key, std::unique_ptr<TextLayout> layout);
  void make_quads(const TextLayout& layout);

  FaceCatalog faces_;
  Breaks breaks_;
  Shaper shaper_;
  GlyphCache glyphs_;
  EngineLimits limits_;
  std::unordered_map<Key, Entry, KeyHash, KeyEqual> layouts_;
  std::size_t layout_bytes_ = 0;
  std::uint64_t frame_ = 1;
  std::string valid_;  // scratch for texts that are not well-formed UTF-8
  TextLayout nothing_;  // what every text is before the faces are opened
  std::vector<std::int32_t> pages_;  // scratch: the pages one layout draws from
};

}  // namespace fotarium::app::ui::kit::text
