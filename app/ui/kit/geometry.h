// Points, rectangles and ids of the toolkit layer. Lengths are points of the UI's logical
// coordinates; the window multiplies them by the UI scale only when it rasterises.
#pragma once

#include <cstdint>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

namespace fotarium::app::ui::kit {

using Vec2 = ImVec2;
using Rect = ImRect;

// A widget's identity, stable from frame to frame while the same calls lead up to it.
using Id = std::uint64_t;

// Mixes a child value into a parent id (SplitMix64 finaliser: ids of siblings spread well).
constexpr Id id_combine(Id parent, std::uint64_t value) {
  std::uint64_t z = parent ^ (value + 0x9E3779B97F4A7C15ull + (parent << 6) + (parent >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr Id id_combine(Id parent, std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a, then mixed with the parent
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return id_combine(parent, hash);
}

// The rectangle grown by dy above and below only (sensing bands of buttons and links).
inline Rect grown_vertically(const Rect& r, float dy) { return Rect(r.Min.x, r.Min.y - dy, r.Max.x, r.Max.y + dy); }
inline Rect grown(const Rect& r, float d) { return Rect(r.Min.x - d, r.Min.y - d, r.Max.x + d, r.Max.y + d); }
inline Rect rect_from_size(Vec2 min, Vec2 size) { return Rect(min.x, min.y, min.x + size.x, min.y + size.y); }
inline Rect centered_rect(Vec2 center, Vec2 size) {
  return Rect(center.x - size.x / 2, center.y - size.y / 2, center.x + size.x / 2, center.y + size.y / 2);
}

}  // namespace fotarium::app::ui::kit
