#include "app/ui/kit/text/engine.h"

#include <algorithm>
#include <cmath>

#include "core/text/unicode.h"

namespace fotarium::app::ui::kit::text {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// Per entry beside the layout itself: the key's text and the map's node.
constexpr std::size_t kEntryOverhead = 96;
// Quads written per reservation, so that 16-bit indices never overflow.
constexpr std::size_t kQuadsPerBatch = 8192;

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

void Engine::forget_layouts() {
  layouts_.clear();
  layout_bytes_ = 0;
}

void Engine::trim() {
  if (layout_bytes_ <= limits_.layout_bytes) return;
  // The texts used least recently go first, until a quarter of the budget is free again.
  std::vector<std::pair<std::uint64_t, const Key*>> ages;
  ages.reserve(layouts_.size());
  for (auto& [key, entry] : layouts_) ages.emplace_back(entry.last_used, &key);
  std::sort(ages.begin(), ages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t target = limits_.layout_bytes / 4 * 3;
  for (const auto& [age, key] : ages) {
    if (layout_bytes_ <= target || age >= frame_) break;
    auto it = layouts_.find(*key);
    layout_bytes_ -= it->second.bytes;
    layouts_.erase(it);
  }
}

const TextLayout& Engine::remember(Key key, std::unique_ptr<TextLayout> layout) {
  Entry entry;
  entry.layout = std::move(layout);
  entry.last_used = frame_;
  entry.bytes = entry.layout->bytes() + key.text.size() + kEntryOverhead;
  layout_bytes_ += entry.bytes;
  return *layouts_.emplace(std::move(key), std::move(entry)).first->second.layout;
}

const TextLayout* Engine::cached(const KeyView& key) {
  auto it = layouts_.find(key);
  if (it == layouts_.end()) return nullptr;
  it->second.last_used = frame_;
  return it->second.layout.get();
}

std::string_view Engine::well_formed(std::string_view text) {
  if (core::is_valid_utf8(text)) return text;
  valid_ = core::decode_utf8_lossy(text);
  return valid_;
}

const TextLayout& Engine::layout(int family, std::int32_t size64, float scale, std::string_view text, float wrap_px) {
  if (!opened()) return nothing_;
  std::int32_t wrap = wrap_px > 0 ? static_cast<std::int32_t>(std::lround(wrap_px * 64.0f)) : 0;
  if (const TextLayout* found = cached({text, size64, wrap, scale, family})) return *found;
  auto made = std::make_unique<TextLayout>();
  build_layout(shaper_, breaks_, well_formed(text), family, size64, scale, wrap_px, *made);
  return remember(Key{std::string(text), size64, wrap, scale, family}, std::move(made));
}

const TextLayout& Engine::elided(int family, std::int32_t size64, float scale, std::string_view text, float max_px) {
  if (!opened()) return nothing_;
  std::int32_t max64 = static_cast<std::int32_t>(std::lround(std::max(0.0f, max_px) * 64.0f));
  std::int32_t key_wrap = -1 - max64;
  if (const TextLayout* found = cached({text, size64, key_wrap, scale, family})) return *found;
  std::string_view valid = well_formed(text);
  auto shown = std::make_unique<TextLayout>();
  build_layout(shaper_, breaks_, valid, family, size64, scale, 0, *shown);
  if (shown->lines.size() > 1 || shown->width_px > max_px) {
    float ellipsis = layout(family, size64, scale, kEllipsis, 0).width_px;
    // Widths of the first line's prefixes from its shaping; the cut may only fall at a
    // grapheme boundary that also starts a shaped cluster, never inside either.
    std::string full = std::move(shown->text);
    const LayoutLine& line = shown->lines.front();
    std::string_view first_line = std::string_view(full).substr(0, line.end);
    std::vector<float> prefix(first_line.size() + 1, 0.0f);
    std::vector<bool> starts(first_line.size() + 1, false);
    for (const ShapedGlyph& g : line.shaped.glyphs) {
      if (g.cluster >= first_line.size()) continue;
      prefix[g.cluster + 1] += g.advance;
      starts[g.cluster] = true;
    }
    for (std::size_t i = 1; i < prefix.size(); ++i) prefix[i] += prefix[i - 1];
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t g : shown->graphemes)
      if (g > 0 && g <= first_line.size() && (g == first_line.size() || starts[g])) candidates.push_back(g);
    // Candidates from the estimate down, each shaped with its ellipsis until one fits.
    std::size_t k = candidates.size();
    while (k > 0 && prefix[candidates[k - 1]] + ellipsis > max_px) --k;
    std::string attempt;
    for (;; --k) {
      std::uint32_t end = k > 0 ? candidates[k - 1] : 0;
      while (end > 0 && space_byte(first_line[end - 1])) --end;
      attempt.assign(first_line.substr(0, end));
      attempt += kEllipsis;
      build_layout(shaper_, breaks_, attempt, family, size64, scale, 0, *shown);
      if (k == 0 || shown->width_px <= max_px) break;
    }
    shown->elided = true;
  }
  return remember(Key{std::string(text), size64, key_wrap, scale, family}, std::move(shown));
}

void Engine::make_quads(const TextLayout& layout) {
  layout.quads.clear();
  layout.line_quads.clear();
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const LayoutLine& line = layout.lines[i];
    layout.line_quads.push_back(static_cast<std::uint32_t>(layout.quads.size()));
    // Baselines and pens on whole pixels: the layout is drawn from a whole-pixel origin.
    float baseline = std::round(layout.ascent + layout.line_height * static_cast<float>(i));
    for (const ShapedGlyph& g : line.shaped.glyphs) {
      const GlyphSlot& s = glyphs_.slot({g.face, g.id, layout.size64});
      if (s.page < 0) continue;
      // The page is in use from now on, so that a later glyph of this frame cannot empty it.
      glyphs_.use_page(s.page);
      float x = std::round(line.x + g.x) + s.left, y = baseline + std::round(g.y) - s.top;
      layout.quads.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), s.width, s.height, s.x,
                              s.y, static_cast<std::int16_t>(s.page), s.color});
    }
  }
  layout.line_quads.push_back(static_cast<std::uint32_t>(layout.quads.size()));
  layout.quads_epoch = glyphs_.epoch();
}

void Engine::draw(ImDrawList* list, const TextLayout& layout, Vec2 pos, ImU32 color) {
  if (layout.lines.empty() || (color & IM_COL32_A_MASK) == 0) return;
  float scale = layout.scale, inverse = 1.0f / scale;
  ImVec4 clip = list->_ClipRectStack.empty() ? ImVec4(-1e9f, -1e9f, 1e9f, 1e9f) : list->_ClipRectStack.back();
  // Text wholly outside the clip rectangle makes no glyph.
  Vec2 size = layout.size();
  float margin = layout.line_height * inverse;
  if (pos.y - margin > clip.w || pos.y + size.y + margin < clip.y || pos.x - margin > clip.z ||
      pos.x + size.x + margin < clip.x)
    return;
  if (layout.quads_epoch != glyphs_.epoch()) make_quads(layout);
  if (layout.quads.empty()) return;

  float ox = std::round(pos.x * scale), oy = std::round(pos.y * scale);
  // Only the lines inside the clip rectangle.
  std::size_t first = 0, last = layout.lines.size();
  float line = layout.line_height * inverse;
  while (first < last && pos.y + line * static_cast<float>(first + 1) + margin < clip.y) ++first;
  while (last > first && pos.y + line * static_cast<float>(last - 1) - margin > clip.w) --last;
  std::uint32_t begin = layout.line_quads[first], end = layout.line_quads[last];
  if (begin == end) return;

  ImU32 white = (color & IM_COL32_A_MASK) | IM_COL32(255, 255, 255, 0);
  pages_.clear();
  for (std::uint32_t q = begin; q < end; ++q)
    if (std::find(pages_.begin(), pages_.end(), std::int32_t{layout.quads[q].page}) == pages_.end())
      pages_.push_back(layout.quads[q].page);
  // One batch per page the glyphs come from, usually one.
  for (std::int32_t page : pages_) {
    glyphs_.use_page(page);
    float uv = 1.0f / static_cast<float>(glyphs_.page_size(page));
    list->PushTextureID(glyphs_.texture(page));
    std::uint32_t q = begin;
    while (q < end) {
      std::size_t count = 0;
      for (std::uint32_t r = q; r < end && count < kQuadsPerBatch; ++r) count += layout.quads[r].page == page;
      if (count == 0) break;
      list->PrimReserve(static_cast<int>(count * 6), static_cast<int>(count * 4));
      ImDrawVert* v = list->_VtxWritePtr;
      ImDrawIdx* ix = list->_IdxWritePtr;
      auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
      std::size_t written = 0;
      for (; q < end && written < count; ++q) {
        const TextLayout::Quad& g = layout.quads[q];
        if (g.page != page) continue;
        ImU32 c = g.color ? white : color;
        float x0 = (ox + g.x) * inverse, y0 = (oy + g.y) * inverse;
        float x1 = (ox + g.x + g.width) * inverse, y1 = (oy + g.y + g.height) * inverse;
        float u0 = g.atlas_x * uv, v0 = g.atlas_y * uv, u1 = (g.atlas_x + g.width) * uv, v1 = (g.atlas_y + g.height) * uv;
        v[0] = {ImVec2(x0, y0), ImVec2(u0, v0), c};
        v[1] = {ImVec2(x1, y0), ImVec2(u1, v0), c};
        v[2] = {ImVec2(x1, y1), ImVec2(u1, v1), c};
        v[3] = {ImVec2(x0, y1), ImVec2(u0, v1), c};
        auto i0 = static_cast<ImDrawIdx>(base + written * 4);
        ix[0] = i0;
        ix[1] = static_cast<ImDrawIdx>(i0 + 1);
        ix[2] = static_cast<ImDrawIdx>(i0 + 2);
        ix[3] = i0;
        ix[4] = static_cast<ImDrawIdx>(i0 + 2);
        ix[5] = static_cast<ImDrawIdx>(i0 + 3);
        v += 4;
        ix += 6;
        ++written;
      }
      list->_VtxWritePtr = v;
      list->_IdxWritePtr = ix;
      list->_VtxCurrentIdx += static_cast<unsigned int>(written * 4);
    }
    list->PopTextureID();
  }
}

}  // namespace fotarium::app::ui::kit::text
