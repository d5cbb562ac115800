#include "app/ui/kit/text/engine.h"

#include <algorithm>
#include <cmath>

#include "core/unicode.h"

namespace fotarium::app::ui::kit::text {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// Eliding answers kept, at most; they are small and cheap to make again.
constexpr std::size_t kElidedEntries = 16384;
// Per entry beside the layout itself: the key's text and the map's node.
constexpr std::size_t kEntryOverhead = 96;

bool space_byte(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::size_t Engine::KeyHash::operator()(const KeyView& k) const {
  std::size_t h = std::hash<std::string_view>()(k.text);
  std::uint64_t extra = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.size64)) << 32) ^
                        static_cast<std::uint32_t>(k.wrap) ^ (static_cast<std::uint64_t>(k.family) << 58);
  extra ^= static_cast<std::uint64_t>(std::lround(k.scale * 1024.0f)) << 40;
  extra *= 0x9E3779B97F4A7C15ull;
  return h ^ static_cast<std::size_t>(extra ^ (extra >> 29));
}

Engine::Engine(EngineLimits limits)
    : shaper_(faces_, breaks_), glyphs_(faces_, limits.glyph_bytes), limits_(limits) {}

Engine::~Engine() = default;

bool Engine::open(const std::array<FamilySource, family_slots>& families, std::string* error) {
  return faces_.open(families, error);
}

void Engine::begin_frame(std::uint64_t frame) {
  frame_ = frame;
  glyphs_.begin_frame(frame);
  trim();
}

void Engine::trim() {
  if (layout_bytes_ > limits_.layout_bytes) {
    // The texts used least recently go first, until a quarter of the budget is free again.
    std::vector<std::pair<std::uint64_t, const Key*>> ages;
    ages.reserve(layouts_.size());
    for (auto& [key, entry] : layouts_) ages.emplace_back(entry.last_used, &key);
    std::sort(ages.begin(), ages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t target = limits_.layout_bytes / 4 * 3;
    for (const auto& [age, key] : ages) {
      if (layout_bytes_ <= target || age + 1 >= frame_) break;
      auto it = layouts_.find(*key);
      layout_bytes_ -= it->second.bytes;
      layouts_.erase(it);
    }
  }
  if (elided_.size() > kElidedEntries) {
    for (auto it = elided_.begin(); it != elided_.end();)
      it = it->second.last_used + 1 < frame_ ? elided_.erase(it) : std::next(it);
  }
}

const TextLayout& Engine::layout(int family, std::int32_t size64, float scale, std::string_view text, float wrap_px) {
  std::int32_t wrap = wrap_px > 0 ? static_cast<std::int32_t>(std::lround(wrap_px * 64.0f)) : 0;
  KeyView view{text, size64, wrap, scale, family};
  auto it = layouts_.find(view);
  if (it != layouts_.end()) {
    it->second.last_used = frame_;
    return *it->second.layout;
  }
  std::string_view valid = text;
  if (!core::is_valid_utf8(text)) {
    valid_ = core::decode_utf8_lossy(text);
    valid = valid_;
  }
  Entry entry;
  entry.layout = std::make_unique<TextLayout>();
  build_layout(shaper_, breaks_, valid, family, size64, scale, wrap_px, *entry.layout);
  entry.last_used = frame_;
  entry.bytes = entry.layout->bytes() + text.size() + kEntryOverhead;
  layout_bytes_ += entry.bytes;
  auto placed = layouts_.emplace(Key{std::string(text), size64, wrap, scale, family}, std::move(entry)).first;
  return *placed->second.layout;
}

std::string Engine::elide(int family, std::int32_t size64, float scale, std::string_view text, float max_px,
                          bool* cut) {
  std::int32_t max64 = static_cast<std::int32_t>(std::lround(std::max(0.0f, max_px) * 64.0f));
  KeyView view{text, size64, max64, scale, family};
  auto found = elided_.find(view);
  if (found != elided_.end()) {
    found->second.last_used = frame_;
    if (cut) *cut = found->second.cut;
    return found->second.text;
  }
  Elided result;
  result.last_used = frame_;
  const TextLayout& full = layout(family, size64, scale, text, 0);
  if (full.lines.size() <= 1 && full.width_px <= max_px) {
    result.text = std::string(text);
  } else {
    result.cut = true;
    float ellipsis = layout(family, size64, scale, kEllipsis, 0).width_px;
    // Widths of the first line's prefixes from its shaping; the cut may only fall at a
    // grapheme boundary that also starts a shaped cluster, never inside either.
    const LayoutLine& line = full.lines.front();
    std::string_view shown = std::string_view(full.text).substr(0, line.end);
    std::vector<float> prefix(shown.size() + 1, 0.0f);
    std::vector<bool> starts(shown.size() + 1, false);
    for (const ShapedGlyph& g : line.shaped.glyphs) {
      if (g.cluster >= shown.size()) continue;
      prefix[g.cluster + 1] += g.advance;
      starts[g.cluster] = true;
    }
    for (std::size_t i = 1; i < prefix.size(); ++i) prefix[i] += prefix[i - 1];
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t g : full.graphemes)
      if (g > 0 && g <= shown.size() && (g == shown.size() || starts[g])) candidates.push_back(g);
    // Candidates from the longest down: the estimate first, then each shorter one until the
    // text shaped with its ellipsis fits.
    std::size_t k = candidates.size();
    while (k > 0 && prefix[candidates[k - 1]] + ellipsis > max_px) --k;
    std::string attempt;
    for (;; --k) {
      std::uint32_t end = k > 0 ? candidates[k - 1] : 0;
      while (end > 0 && space_byte(shown[end - 1])) --end;
      attempt.assign(shown.substr(0, end));
      attempt += kEllipsis;
      if (k == 0 || layout(family, size64, scale, attempt, 0).width_px <= max_px) break;
    }
    result.text = attempt;
  }
  if (cut) *cut = result.cut;
  std::string answer = result.text;
  elided_.emplace(Key{std::string(text), size64, max64, scale, family}, std::move(result));
  return answer;
}

void Engine::draw(ImDrawList* list, const TextLayout& layout, Vec2 pos, ImU32 color) {
  if (layout.lines.empty() || (color & IM_COL32_A_MASK) == 0) return;
  float scale = layout.scale, inverse = 1.0f / scale;
  // Resolve every glyph's slot once per glyph-cache epoch. Each page is marked as used as soon
  // as a glyph is found on it, so that rasterising a later glyph cannot empty it.
  if (layout.slots_epoch != glyphs_.epoch()) {
    layout.slots.clear();
    for (const LayoutLine& line : layout.lines) {
      for (const ShapedGlyph& g : line.shaped.glyphs) {
        const GlyphSlot& s = glyphs_.slot({g.face, g.id, layout.size64});
        if (s.page >= 0) glyphs_.use_page(s.page);
        layout.slots.push_back(&s);
      }
    }
    layout.slots_epoch = glyphs_.epoch();
  }
  ImVec4 clip = list->_ClipRectStack.empty() ? ImVec4(-1e9f, -1e9f, 1e9f, 1e9f) : list->_ClipRectStack.back();
  float ox = std::round(pos.x * scale), oy = std::round(pos.y * scale);
  ImU32 white = (color & IM_COL32_A_MASK) | IM_COL32(255, 255, 255, 0);
  constexpr float uv = 1.0f / static_cast<float>(GlyphCache::page_size);
  quads_.clear();
  std::size_t index = 0;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const LayoutLine& line = layout.lines[i];
    float baseline = oy + std::round(layout.ascent + layout.line_height * static_cast<float>(i));
    float top = (baseline - layout.line_height) * inverse, bottom = (baseline + layout.line_height) * inverse;
    if (bottom < clip.y || top > clip.w) {
      index += line.shaped.glyphs.size();
      continue;
    }
    float line_x = ox + line.x;
    for (const ShapedGlyph& g : line.shaped.glyphs) {
      const GlyphSlot& s = *layout.slots[index++];
      if (s.page < 0) continue;
      float x0 = std::round(line_x + g.x) + s.left, y0 = baseline + std::round(g.y) - s.top;
      quads_.push_back({s.page, x0 * inverse, y0 * inverse, (x0 + s.width) * inverse, (y0 + s.height) * inverse,
                        s.x * uv, s.y * uv, (s.x + s.width) * uv, (s.y + s.height) * uv, s.color ? white : color});
    }
  }
  if (quads_.empty()) return;
  // One batch per page the glyphs come from, usually one.
  std::stable_sort(quads_.begin(), quads_.end(), [](const Quad& a, const Quad& b) { return a.page < b.page; });
  for (std::size_t begin = 0; begin < quads_.size();) {
    std::size_t end = begin;
    while (end < quads_.size() && quads_[end].page == quads_[begin].page) ++end;
    std::int32_t page = quads_[begin].page;
    glyphs_.use_page(page);
    list->PushTextureID(glyphs_.texture(page));
    auto count = static_cast<int>(end - begin);
    list->PrimReserve(count * 6, count * 4);
    for (std::size_t q = begin; q < end; ++q) {
      const Quad& g = quads_[q];
      list->PrimRectUV(ImVec2(g.x0, g.y0), ImVec2(g.x1, g.y1), ImVec2(g.u0, g.v0), ImVec2(g.u1, g.v1), g.color);
    }
    list->PopTextureID();
    begin = end;
  }
}

}  // namespace fotarium::app::ui::kit::text
