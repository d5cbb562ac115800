#include "app/ui/kit/color.h"

#include <algorithm>
#include <cmath>

namespace fotarium::app::ui::kit {

namespace {
std::uint8_t fade_channel(std::uint8_t c, float f) {
  float v = std::trunc(static_cast<float>(c) * f + 0.5f);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}
std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
  if (a == 0) return 0;
  int v = (c * 255 + a / 2) / a;
  return static_cast<std::uint8_t>(std::min(v, 255));
}
}  // namespace

Color faded(Color c, float f) {
  return {fade_channel(c.r, f), fade_channel(c.g, f), fade_channel(c.b, f), fade_channel(c.a, f)};
}

ImU32 to_straight(Color c) {
  return IM_COL32(unpremultiply(c.r, c.a), unpremultiply(c.g, c.a), unpremultiply(c.b, c.a), c.a);
}

ImVec4 to_straight_vec4(Color c) { return ImGui::ColorConvertU32ToFloat4(to_straight(c)); }

}  // namespace fotarium::app::ui::kit
