// Colours as the program writes them: four bytes with premultiplied alpha. Dear ImGui blends
// straight alpha, so every colour passes through `to_straight` exactly once, where it is
// handed to the painter.
#pragma once

#include <cstdint>

#include <imgui.h>

namespace fotarium::app::ui::kit {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;  // premultiplied by a
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
constexpr Color rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return {r, g, b, a}; }

// "Faded to f": every premultiplied channel times f, plus 0.5, truncated, clamped to 0..255.
Color faded(Color c, float f);

// The one conversion from premultiplied to straight alpha: c' = round(c * 255 / a).
ImU32 to_straight(Color c);

// Straight-alpha colour as ImGui's style stores it (ImVec4 in 0..1).
ImVec4 to_straight_vec4(Color c);

}  // namespace fotarium::app::ui::kit
