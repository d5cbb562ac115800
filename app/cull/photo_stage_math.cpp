#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/cull/photo_stage.h"

namespace fotarium::app::cull {

namespace {

constexpr std::array<float, 14> zoom_levels = {0.1f, 0.125f, 0.167f, 0.25f, 0.333f, 0.5f, 0.667f,
                                               1.0f, 1.5f,   2.0f,   3.0f,  4.0f,   6.0f, 8.0f};
// A swipe moves on only when it went this far, and more sideways than up or down.
constexpr float swipe_min_distance = 80;
constexpr float swipe_slope = 1.5f;
// The gap between a photo and its neighbour while they slide.
constexpr float neighbour_gap = 32;
// A drag towards a side without a photo moves the picture by a quarter only.
constexpr float end_resistance = 0.25f;
constexpr double settle_seconds = 0.2;

}  // namespace

kit::Vec2 clamp_view_centre(float cx, float cy, float dw, float dh, float aw, float ah) {
  return ui::view_center_clamp(kit::Vec2(cx, cy), kit::Vec2(dw, dh), kit::Vec2(aw, ah));
}

kit::Vec2 plain_wheel_delta(kit::Context& ctx) { return ctx.input().plain_wheel_points(false); }

float zoom_ladder_step(float current, float fit, ZoomDirection direction) {
  float floor = std::min(fit, 1.0f);
  std::vector<float> ladder;
  for (float level : zoom_levels)
    if (level >= floor) ladder.push_back(level);
  if (fit <= ui::view_zoom_ceiling) ladder.push_back(fit);
  std::sort(ladder.begin(), ladder.end());
  if (direction == ZoomDirection::in) {
    for (float level : ladder)
      if (level > current * 1.1f) return level;
    return ui::view_zoom_ceiling;
  }
  for (auto it = ladder.rbegin(); it != ladder.rend(); ++it)
    if (*it < current / 1.1f) return *it;
  return floor;
}

kit::Vec2 stage_picture_size(std::optional<kit::Vec2> loader_size, std::optional<kit::Vec2> texture_size) {
  if (loader_size && loader_size->x > 0 && loader_size->y > 0) return *loader_size;
  if (texture_size && texture_size->x > 0) return *texture_size;
  return kit::Vec2(4, 3);
}

float wheel_zoom_factor(float dy) { return std::exp(0.0045f * std::clamp(dy, -240.0f, 240.0f)); }

float zoom_toggle_target(float current, float fit) {
  if (std::fabs(current - fit) > 0.02f * fit) return fit;
  return std::fabs(fit - 1) <= 0.02f ? 2.0f : 1.0f;
}

SwipeRelease swipe_release(kit::Vec2 drag, float stage_width, bool has_previous, bool has_next) {
  float dx = drag.x;
  int step = dx < 0 ? 1 : dx > 0 ? -1 : 0;
  bool neighbour = step > 0 ? has_next : step < 0 ? has_previous : false;
  bool counted = std::fabs(dx) >= swipe_min_distance && std::fabs(dx) > swipe_slope * std::fabs(drag.y) && neighbour;
  if (counted) return {step, dx + static_cast<float>(step) * (stage_width + neighbour_gap)};
  return {0, neighbour ? dx : dx * end_resistance};
}

SwipeShift swipe_shift(const SwipeState& swipe, double now, bool has_previous, bool has_next) {
  if (swipe.swiping) {
    float dx = swipe.drag.x;
    bool neighbour = dx < 0 ? has_next : dx > 0 ? has_previous : true;
    return {neighbour ? dx : dx * end_resistance, false};
  }
  if (!swipe.settle_start) return {};
  double t = std::max(0.0, now - *swipe.settle_start);
  double p = std::min(t / settle_seconds, 1.0);
  double rest = 1 - p;
  return {static_cast<float>(swipe.offset * rest * rest * rest), t < settle_seconds};
}

bool stage_wants_full(Quality quality, bool full_failed, float texture_width, float picture_width,
                      float effective_zoom) {
  return quality == Quality::Display && !full_failed && texture_width > 0 &&
         picture_width > 1.02f * texture_width && effective_zoom * picture_width > 1.1f * texture_width;
}

}  // namespace fotarium::app::cull
