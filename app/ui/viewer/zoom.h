// The zoom and pan of a photo shown in a view: fitted whole and centred, or zoomed in
// around a point and panned. Pure arithmetic on the record, so the viewer, the culling
// stage, the keys and the automation all move a photo the same way. Lengths are points
// of the view's screen space; the zoom is physical pixels per photo pixel.
#pragma once

#include <optional>

#include "app/ui/kit/geometry.h"

namespace fotarium::app::ui {

struct ViewZoom {
  float factor = 1;  // screen pixels per photo pixel, while not fitted
  float center_x = 0.5f;  // the photo point at the view's middle, as fractions of its size
  float center_y = 0.5f;
  bool fitted = true;
  friend bool operator==(const ViewZoom&, const ViewZoom&) = default;
};

inline constexpr float view_zoom_ceiling = 8;

// The scale that shows the whole photo, never above max(density, 1); 1 for a degenerate
// photo or view.
float view_fit_scale(kit::Vec2 view, float image_width, float image_height, float density);
// The zoom the view draws with: the fit scale while fitted, else the factor within
// min(fit, 1) and the ceiling.
float view_effective_zoom(const ViewZoom& zoom, kit::Vec2 view, float image_width, float image_height,
                          float density);
// Per axis: 0.5 when the displayed photo fits the view (half a point of slack), else the
// centre kept so that the view shows nothing beside the photo.
kit::Vec2 view_center_clamp(kit::Vec2 center, kit::Vec2 displayed, kit::Vec2 view);
// Where the photo is drawn for the record.
kit::Rect view_photo_rect(const ViewZoom& zoom, const kit::Rect& view, float image_width, float image_height,
                          float density);

// Sets the zoom, keeping the photo point under `anchor` (the view's middle when none) in
// place; a zoom within a hair of the fit scale returns to the fitted state.
void view_zoom_at(ViewZoom& zoom, float requested, std::optional<kit::Vec2> anchor, const kit::Rect& view,
                  float image_width, float image_height, float density);
// Moves a zoomed photo with a drag of (dx, dy) points, as far as its edges allow.
void view_pan_by(ViewZoom& zoom, float dx, float dy, const kit::Rect& view, float image_width, float image_height,
                 float density);

}  // namespace fotarium::app::ui
