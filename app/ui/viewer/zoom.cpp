#include "app/ui/viewer/zoom.h"

#include <algorithm>
#include <cmath>

namespace fotarium::app::ui {

namespace {

using kit::Rect;
using kit::Vec2;

Vec2 displayed_size(float image_width, float image_height, float zoom, float density) {
  return Vec2(image_width * zoom / density, image_height * zoom / density);
}

// Divisions by a displayed length never divide by zero or by a negative size.
float at_least_tiny(float length) { return std::max(length, 0.001f); }

float clamp_axis(float c, float s, float v) {
  if (s <= v + 0.5f) return 0.5f;
  float low = v / (2 * s);
  return std::clamp(c, low, 1 - low);
}

float clamp_zoom(float z, float fit) { return std::clamp(z, std::min(fit, 1.0f), view_zoom_ceiling); }

}  // namespace

float view_fit_scale(Vec2 view, float image_width, float image_height, float density) {
  if (!(image_width > 0 && image_height > 0 && view.x > 0 && view.y > 0)) return 1;
  return std::min({view.x * density / image_width, view.y * density / image_height, std::max(density, 1.0f)});
}

float view_effective_zoom(const ViewZoom& zoom, Vec2 view, float image_width, float image_height, float density) {
  float fit = view_fit_scale(view, image_width, image_height, density);
  return zoom.fitted ? fit : clamp_zoom(zoom.factor, fit);
}

Vec2 view_center_clamp(Vec2 center, Vec2 displayed, Vec2 view) {
  return Vec2(clamp_axis(center.x, displayed.x, view.x), clamp_axis(center.y, displayed.y, view.y));
}

Rect view_photo_rect(const ViewZoom& zoom, const Rect& view, float image_width, float image_height, float density) {
  Vec2 v = view.GetSize();
  Vec2 s = displayed_size(image_width, image_height, view_effective_zoom(zoom, v, image_width, image_height, density),
                          density);
  Vec2 c = view_center_clamp(Vec2(zoom.center_x, zoom.center_y), s, v);
  Vec2 mid = view.GetCenter();
  Vec2 origin(mid.x - c.x * s.x, mid.y - c.y * s.y);
  return Rect(origin.x, origin.y, origin.x + s.x, origin.y + s.y);
}

void view_zoom_at(ViewZoom& zoom, float requested, std::optional<Vec2> anchor, const Rect& view, float image_width,
                  float image_height, float density) {
  Vec2 v = view.GetSize();
  float fit = view_fit_scale(v, image_width, image_height, density);
  // NaN asks for nothing sensible: it is taken as the floor, not stored.
  float z = std::isnan(requested) ? std::min(fit, 1.0f) : clamp_zoom(requested, fit);
  if (std::fabs(z - fit) <= std::max(0.005f * fit, 0.001f)) {
    zoom = ViewZoom{fit, 0.5f, 0.5f, true};
    return;
  }
  float old = view_effective_zoom(zoom, v, image_width, image_height, density);
  Vec2 s_old = displayed_size(image_width, image_height, old, density);
  Vec2 c = view_center_clamp(Vec2(zoom.center_x, zoom.center_y), s_old, v);
  Vec2 mid = view.GetCenter();
  Vec2 origin(mid.x - c.x * s_old.x, mid.y - c.y * s_old.y);
  Vec2 p = anchor.value_or(mid);
  Vec2 u((p.x - origin.x) / at_least_tiny(s_old.x), (p.y - origin.y) / at_least_tiny(s_old.y));
  Vec2 s_new = displayed_size(image_width, image_height, z, density);
  Vec2 centre(u.x - (p.x - mid.x) / at_least_tiny(s_new.x), u.y - (p.y - mid.y) / at_least_tiny(s_new.y));
  zoom.factor = z;
  zoom.fitted = false;
  Vec2 kept = view_center_clamp(centre, s_new, v);
  zoom.center_x = kept.x;
  zoom.center_y = kept.y;
}

void view_pan_by(ViewZoom& zoom, float dx, float dy, const Rect& view, float image_width, float image_height,
                 float density) {
  if (zoom.fitted) return;
  Vec2 v = view.GetSize();
  float z = clamp_zoom(zoom.factor, view_fit_scale(v, image_width, image_height, density));
  Vec2 s = displayed_size(image_width, image_height, z, density);
  Vec2 c = view_center_clamp(Vec2(zoom.center_x, zoom.center_y), s, v);
  Vec2 moved(c.x - dx / at_least_tiny(s.x), c.y - dy / at_least_tiny(s.y));
  Vec2 kept = view_center_clamp(moved, s, v);
  zoom.center_x = kept.x;
  zoom.center_y = kept.y;
}

}  // namespace fotarium::app::ui
