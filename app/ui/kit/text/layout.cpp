#include "app/ui/kit/text/layout.h"

#include <algorithm>
#include <cmath>

namespace fotarium::app::ui::kit::text {

namespace {

bool breakable_space(char c) { return c == ' ' || c == '\t'; }

std::uint32_t trim_spaces(std::string_view s, std::uint32_t a, std::uint32_t b) {
  while (b > a && breakable_space(s[b - 1])) --b;
  return b;
}

void shift(ShapedLine& line, std::uint32_t by) {
  for (ShapedGlyph& g : line.glyphs) g.cluster += by;
  for (ShapedRun& r : line.runs) {
    r.start += by;
    r.end += by;
  }
}

// Splits one paragraph [start, end) of `text` into lines no wider than `wrap_px`.
void wrap_paragraph(Shaper& shaper, Breaks& breaks, std::string_view text, std::uint32_t start, std::uint32_t end,
                    std::uint32_t next, int family, std::int32_t size64, float wrap_px, TextLayout& out) {
  std::string_view para = text.substr(start, end - start);
  ShapedLine whole;
  shaper.shape(para, family, size64, BaseDirection::automatic, whole);
  if (out.lines.empty()) out.rtl = whole.rtl;
  if (wrap_px <= 0 || whole.width <= wrap_px) {
    LayoutLine line;
    line.start = start;
    line.end = end;
    line.next = next;
    line.shaped = std::move(whole);
    shift(line.shaped, start);
    out.lines.push_back(std::move(line));
    return;
  }
  BaseDirection direction = whole.rtl ? BaseDirection::right_to_left : BaseDirection::left_to_right;
  std::vector<std::uint32_t> graphemes = shaper.graphemes();
  auto n = static_cast<std::uint32_t>(para.size());
  // Widths of byte ranges from the whole paragraph's shaping: each glyph's advance counted at
  // the start of its cluster.
  std::vector<float> prefix(n + 1, 0.0f);
  std::vector<bool> cluster_start(n + 1, false);
  cluster_start[n] = true;
  for (const ShapedGlyph& g : whole.glyphs) {
    prefix[g.cluster + 1] += g.advance;
    cluster_start[g.cluster] = true;
  }
  for (std::uint32_t i = 1; i <= n; ++i) prefix[i] += prefix[i - 1];
  auto width = [&](std::uint32_t a, std::uint32_t b) { return prefix[trim_spaces(para, a, b)] - prefix[a]; };

  auto emit = [&](std::uint32_t a, std::uint32_t b) {
    LayoutLine line;
    line.start = start + a;
    line.end = start + trim_spaces(para, a, b);
    line.next = b == n ? next : start + b;
    shaper.shape(text.substr(line.start, line.end - line.start), family, size64, direction, line.shaped);
    shift(line.shaped, line.start);
    out.lines.push_back(std::move(line));
  };

  std::vector<LineBreak> opportunities;
  breaks.line_breaks(para, opportunities);
  std::uint32_t line_start = 0, last_fit = 0;
  std::size_t i = 0;
  while (i < opportunities.size()) {
    std::uint32_t o = opportunities[i].offset;
    if (width(line_start, o) <= wrap_px) {
      last_fit = o;
      ++i;
      continue;
    }
    if (last_fit > line_start) {
      emit(line_start, last_fit);
      line_start = last_fit;
      continue;
    }
    // One word wider than the line: cut it at the last grapheme boundary that fits (one that
    // is not inside a shaped cluster either), at least one cluster per line.
    std::uint32_t cut = 0;
    for (std::uint32_t g : graphemes) {
      if (g <= line_start || g > o || !cluster_start[g]) continue;
      if (cut == 0 || width(line_start, g) <= wrap_px) cut = g;
      if (width(line_start, g) > wrap_px) break;
    }
    if (cut == 0) cut = o;
    emit(line_start, cut);
    line_start = last_fit = cut;
  }
  if (line_start < n || out.lines.empty() || out.lines.back().next != next) emit(line_start, n);
}

}  // namespace

void build_layout(Shaper& shaper, Breaks& breaks, std::string_view text, int family, std::int32_t size64,
                  float scale, float wrap_px, TextLayout& out) {
  out.text.assign(text);
  out.lines.clear();
  out.size64 = size64;
  out.scale = scale;
  out.quads.clear();
  out.line_quads.clear();
  out.quads_epoch = ~std::uint64_t{0};
  out.elided = false;
  Face& primary = shaper.faces().face(shaper.faces().primary(family));
  float px = static_cast<float>(size64) / 64.0f;
  out.ascent = primary.ascender() * px;
  out.line_height = primary.line_height() * px;
  out.rtl = false;

  std::string_view all = out.text;
  std::uint32_t p = 0;
  for (;;) {
    std::size_t lf = all.find('\n', p);
    auto q = static_cast<std::uint32_t>(lf == std::string_view::npos ? all.size() : lf);
    std::uint32_t content_end = q > p && all[q - 1] == '\r' ? q - 1 : q;
    std::uint32_t next = lf == std::string_view::npos ? q : q + 1;
    wrap_paragraph(shaper, breaks, all, p, content_end, next, family, size64, wrap_px, out);
    if (lf == std::string_view::npos) break;
    p = q + 1;
  }
  out.width_px = 0;
  for (const LayoutLine& line : out.lines) out.width_px = std::max(out.width_px, line.shaped.width);
  for (LayoutLine& line : out.lines) line.x = line.shaped.rtl ? out.width_px - line.shaped.width : 0;
  if (out.lines.size() == 1 && out.lines[0].start == 0 && out.lines[0].end == all.size())
    out.graphemes = shaper.graphemes();
  else
    breaks.graphemes(all, out.graphemes);
}

Vec2 TextLayout::size() const {
  return Vec2(width_px / scale, line_height * static_cast<float>(lines.size()) / scale);
}

bool TextLayout::has_missing_glyphs() const {
  for (const LayoutLine& line : lines)
    for (const ShapedGlyph& g : line.shaped.glyphs)
      if (g.id == 0) return true;
  return false;
}

std::size_t TextLayout::bytes() const {
  std::size_t total = sizeof(*this) + text.capacity() + graphemes.capacity() * sizeof(std::uint32_t) +
                      quads.capacity() * sizeof(Quad) + line_quads.capacity() * sizeof(std::uint32_t);
  std::size_t glyphs = 0;
  for (const LayoutLine& line : lines) {
    total += sizeof(LayoutLine) + line.shaped.glyphs.capacity() * sizeof(ShapedGlyph) +
             line.shaped.runs.capacity() * sizeof(ShapedRun);
    glyphs += line.shaped.glyphs.size();
  }
  // The quads are made at the first drawing: counted from the start.
  if (quads.capacity() < glyphs) total += (glyphs - quads.capacity()) * sizeof(Quad) + lines.size() * 4 + 4;
  return total;
}

void TextLayout::boxes(const LayoutLine& line, std::vector<Box>& out) const {
  out.clear();
  for (const ShapedRun& run : line.shaped.runs) {
    std::size_t first_box = out.size();
    float pen = line.x + run.x;
    for (std::uint32_t i = run.first_glyph; i < run.first_glyph + run.glyph_count; ++i) {
      const ShapedGlyph& g = line.shaped.glyphs[i];
      if (out.size() == first_box || out.back().start != g.cluster)
        out.push_back({g.cluster, run.end, pen, pen, run.rtl});
      pen += g.advance;
      out.back().x1 = pen;
    }
    // A cluster ends where the next one (in logical order) of its run starts.
    for (std::size_t b = first_box; b < out.size(); ++b)
      for (std::size_t c = first_box; c < out.size(); ++c)
        if (out[c].start > out[b].start && out[c].start < out[b].end) out[b].end = out[c].start;
  }
}

float TextLayout::x_in_box(const Box& box, std::uint32_t offset) const {
  float leading = box.rtl ? box.x1 : box.x0, trailing = box.rtl ? box.x0 : box.x1;
  if (offset <= box.start) return leading;
  if (offset >= box.end) return trailing;
  // Inside a cluster of several graphemes (a ligature): a share per grapheme.
  int before = 0, total = 0;
  for (std::uint32_t g : graphemes) {
    if (g <= box.start || g > box.end) continue;
    ++total;
    if (g <= offset) ++before;
  }
  float f = total > 0 ? static_cast<float>(before) / static_cast<float>(total)
                      : static_cast<float>(offset - box.start) / static_cast<float>(box.end - box.start);
  return leading + f * (trailing - leading);
}

std::size_t TextLayout::line_of(std::uint32_t offset) const {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (offset < lines[i].next || i + 1 == lines.size()) return i;
  return 0;
}

TextLayout::Caret TextLayout::caret(std::uint32_t offset) const {
  Caret c;
  if (lines.empty()) return c;
  c.line = line_of(offset);
  const LayoutLine& line = lines[c.line];
  c.top = line_height * static_cast<float>(c.line) / scale;
  std::vector<Box> bx;
  boxes(line, bx);
  float x = line.x;
  offset = std::clamp(offset, line.start, line.end);
  // The caret follows the character before it; at the line's start, the one after it.
  for (const Box& b : bx) {
    bool holds = offset > line.start ? (b.start < offset && offset <= b.end) : (b.start <= offset && offset < b.end);
    if (holds) {
      x = x_in_box(b, offset);
      break;
    }
  }
  c.x = x / scale;
  return c;
}

std::uint32_t TextLayout::hit(Vec2 point) const {
  if (lines.empty()) return 0;
  float px = point.x * scale, py = point.y * scale;
  auto index = static_cast<std::ptrdiff_t>(std::floor(py / std::max(line_height, 1.0f)));
  index = std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(lines.size()) - 1);
  const LayoutLine& line = lines[static_cast<std::size_t>(index)];
  std::vector<Box> bx;
  boxes(line, bx);
  if (bx.empty()) return line.start;
  auto clamp = [&](std::uint32_t o) { return std::clamp(o, line.start, line.end); };
  if (px < bx.front().x0) return clamp(bx.front().rtl ? bx.front().end : bx.front().start);
  if (px >= bx.back().x1) return clamp(bx.back().rtl ? bx.back().start : bx.back().end);
  for (const Box& b : bx) {
    if (px < b.x0 || px >= b.x1) continue;
    std::uint32_t best = b.start;
    float best_distance = std::fabs(x_in_box(b, b.start) - px);
    for (std::uint32_t g : graphemes) {
      if (g <= b.start || g > b.end) continue;
      float d = std::fabs(x_in_box(b, g) - px);
      if (d < best_distance) {
        best = g;
        best_distance = d;
      }
    }
    return clamp(best);
  }
  return line.start;
}

void TextLayout::selection_rects(std::uint32_t a, std::uint32_t b, std::vector<Rect>& out) const {
  out.clear();
  if (a > b) std::swap(a, b);
  if (a == b) return;
  std::vector<Box> bx;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LayoutLine& line = lines[i];
    if (b <= line.start || a >= std::max(line.next, line.end)) continue;
    float top = line_height * static_cast<float>(i) / scale, bottom = top + line_height / scale;
    boxes(line, bx);
    for (const Box& box : bx) {
      std::uint32_t lo = std::max(a, box.start), hi = std::min(b, box.end);
      if (lo >= hi) continue;
      float xa = x_in_box(box, lo) / scale, xb = x_in_box(box, hi) / scale;
      Rect r(std::min(xa, xb), top, std::max(xa, xb), bottom);
      if (!out.empty() && std::fabs(out.back().Max.x - r.Min.x) < 0.01f && out.back().Min.y == top)
        out.back().Max.x = r.Max.x;
      else
        out.push_back(r);
    }
  }
}

}  // namespace fotarium::app::ui::kit::text
