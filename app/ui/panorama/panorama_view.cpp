#include "app/ui/panorama/panorama_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotarium::app::ui {

using kit::Rect;
using kit::Vec2;

namespace {

constexpr float degrees_per_radian = 57.29578f;
constexpr double double_click_seconds = 0.4;
constexpr float double_click_distance = 6;
// Points of Ctrl+wheel movement that zoom by a factor of e.
constexpr float wheel_zoom_points = 200;

struct Vec3 {
  float x, y, z;
};
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// What the view keeps between frames: the pointer of the last dragged frame, where the
// button went down, and the last click (a press let go where it began).
struct PanoramaMemory {
  bool dragging = false;
  Vec2 last{0, 0};
  Vec2 press_at{0, 0};
  bool moved = false;
  double click_time = -1;
  Vec2 click_at{0, 0};
};

bool near(Vec2 a, Vec2 b) {
  return std::fabs(a.x - b.x) <= double_click_distance && std::fabs(a.y - b.y) <= double_click_distance;
}

// The number printed at the nearest whole number, ties to even.
std::string whole(float value) {
  double rounded = std::nearbyint(static_cast<double>(value));
  if (rounded == 0) rounded = 0;  // no "-0"
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", rounded);
  return text;
}

}  // namespace

float panorama_degrees_per_point(float width, float fov) {
  float f = (width / 2) / std::tan(fov / degrees_per_radian / 2);
  return std::atan(1 / f) * degrees_per_radian;
}

PanoramaMesh panorama_mesh(const LookAngles& look, const Rect& rect) {
  PanoramaMesh mesh;
  const float w = rect.GetWidth(), h = rect.GetHeight();
  const Vec2 c = rect.GetCenter();
  const float f = (w / 2) / std::tan(look.fov / degrees_per_radian / 2);
  const float y = look.yaw / degrees_per_radian, p = look.pitch / degrees_per_radian;
  const Vec3 forward{std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y)};
  const Vec3 right{std::cos(y), 0, -std::sin(y)};
  const Vec3 up{-std::sin(y) * std::sin(p), std::cos(p), -std::sin(p) * std::cos(y)};

  constexpr int rows = panorama_rows, columns = panorama_columns;
  std::vector<std::int32_t> index(static_cast<std::size_t>(rows * columns), -1);
  mesh.positions.reserve(index.size());
  mesh.uvs.reserve(index.size());
  for (int i = 0; i < rows; ++i) {
    const float phi = (0.5f - static_cast<float>(i) / (rows - 1)) * std::numbers::pi_v<float>;
    for (int k = 0; k < columns; ++k) {
      const float lambda = (static_cast<float>(k) / (columns - 1) - 0.5f) * 2 * std::numbers::pi_v<float>;
      const Vec3 d{std::cos(phi) * std::sin(lambda), std::sin(phi), std::cos(phi) * std::cos(lambda)};
      const float depth = dot(d, forward);
      if (depth <= 0.02f) continue;
      index[static_cast<std::size_t>(i * columns + k)] = static_cast<std::int32_t>(mesh.positions.size());
      mesh.positions.emplace_back(c.x + f * dot(d, right) / depth, c.y - f * dot(d, up) / depth);
      mesh.uvs.emplace_back(static_cast<float>(k) / (columns - 1), static_cast<float>(i) / (rows - 1));
    }
  }
  // Cells that reach round behind the viewer project to huge boxes: they are left out.
  const float largest = 3 * std::max(w, h);
  for (int i = 0; i + 1 < rows; ++i) {
    for (int k = 0; k + 1 < columns; ++k) {
      const std::int32_t a = index[static_cast<std::size_t>(i * columns + k)];
      const std::int32_t b = index[static_cast<std::size_t>(i * columns + k + 1)];
      const std::int32_t d = index[static_cast<std::size_t>((i + 1) * columns + k)];
      const std::int32_t e = index[static_cast<std::size_t>((i + 1) * columns + k + 1)];
      if (a < 0 || b < 0 || d < 0 || e < 0) continue;
      float min_x = mesh.positions[a].x, max_x = min_x, min_y = mesh.positions[a].y, max_y = min_y;
      for (std::int32_t n : {b, d, e}) {
        min_x = std::min(min_x, mesh.positions[n].x);
        max_x = std::max(max_x, mesh.positions[n].x);
        min_y = std::min(min_y, mesh.positions[n].y);
        max_y = std::max(max_y, mesh.positions[n].y);
      }
      if (max_x - min_x > largest || max_y - min_y > largest) continue;
      for (std::int32_t n : {a, b, d, b, e, d}) mesh.indices.push_back(static_cast<std::uint32_t>(n));
    }
  }
  return mesh;
}

kit::Response panorama_view(kit::Ui& ui, const Rect& rect, ImTextureID texture, LookAngles& look, kit::Id id) {
  kit::Context& ctx = ui.ctx();
  kit::Response response = ui.sense(id, rect, kit::Sense::drag_only());
  PanoramaMemory& memory = ctx.memory().kept<PanoramaMemory>(id);
  const kit::PointerState& pointer = ctx.interaction().pointer();
  const float a = panorama_degrees_per_point(rect.GetWidth(), look.fov);

  // Drag: the picture follows the pointer.
  if (response.dragged && pointer.known) {
    if (memory.dragging) {
      look.yaw -= (pointer.pos.x - memory.last.x) * a;
      look.pitch = std::clamp(look.pitch + (pointer.pos.y - memory.last.y) * a, -89.0f, 89.0f);
    }
    memory.dragging = true;
    memory.last = pointer.pos;
  } else {
    memory.dragging = false;
  }

  // Zoom: a pinch or Ctrl+wheel by its own factor, else the plain wheel.
  if (response.hovered) {
    kit::FrameInput& input = ctx.input();
    float ctrl_points = 0;
    std::erase_if(input.wheel, [&](const kit::WheelEvent& w) {
      if (!w.modifiers.ctrl && !w.modifiers.command) return false;
      ctrl_points += w.points().y;
      return true;
    });
    float z = input.zoom * std::exp(ctrl_points / wheel_zoom_points);
    if (std::fabs(z - 1) > 0.001f) {
      look.fov *= 1 / z;
    } else {
      look.fov *= std::exp(input.plain_wheel_points(true).y / -600);
    }
    look.fov = std::clamp(look.fov, panorama_fov_min, panorama_fov_max);
  }

  // Double-click: back to straight ahead. Only a click counts as the first of the two, so
  // that two drags begun at one place do not reset the view.
  if (pointer.known && pointer.went_down[0] && response.hovered) {
    if (memory.click_time >= 0 && ctx.time() - memory.click_time <= double_click_seconds &&
        near(pointer.pos, memory.click_at)) {
      look = LookAngles{};
      memory.click_time = -1;
    }
    memory.press_at = pointer.pos;
    memory.moved = false;
  }
  if (response.dragged && pointer.known && !near(pointer.pos, memory.press_at)) memory.moved = true;
  if (pointer.went_up[0] && response.hovered) {
    if (memory.moved) {
      memory.click_time = -1;
    } else if (memory.click_time < 0 || ctx.time() - memory.click_time > double_click_seconds) {
      memory.click_time = ctx.time();
      memory.click_at = memory.press_at;
    }
  }

  look.yaw = std::fmod(look.yaw, 360.0f);
  if (look.yaw < 0) look.yaw += 360;
  if (look.yaw >= 360) look.yaw = 0;  // a tiny negative yaw plus 360 rounds up to 360

  PanoramaMesh mesh = panorama_mesh(look, rect);
  if (ui.hidden() || mesh.indices.empty()) return response;
  ImDrawList* list = ui.painter().draw_list();
  list->PushClipRect(rect.Min, rect.Max, true);
  list->PushTextureID(texture);
  list->PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.positions.size()));
  const ImDrawIdx base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
  for (std::size_t n = 0; n < mesh.positions.size(); ++n) {
    list->PrimWriteVtx(mesh.positions[n], mesh.uvs[n], IM_COL32_WHITE);
  }
  for (std::uint32_t n : mesh.indices) list->PrimWriteIdx(static_cast<ImDrawIdx>(base + n));
  list->PopTextureID();
  list->PopClipRect();
  return response;
}

std::string look_label(const LookAngles& look) {
  float y = look.yaw > 180 ? look.yaw - 360 : look.yaw;
  std::string direction = std::fabs(y) < 1 ? std::string("ahead")
                          : y > 0          ? whole(y) + "° right"
                                           : whole(-y) + "° left";
  return "Looking " + direction + " · " + whole(look.fov) + "° wide";
}

}  // namespace fotarium::app::ui
