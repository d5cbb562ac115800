// The look-around view of a 360° photo: the equirectangular picture mapped onto the inside of
// a sphere and seen from its centre in perspective, turned by dragging, zoomed with the wheel
// or a pinch, and set back by a double-click. The mesh is built anew every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/kit/context.h"
#include "app/ui/panorama/look.h"

namespace fotarium::app::ui {

// The sphere's grid: rows from the north pole to the south pole, columns from behind on the
// left round to behind on the right.
inline constexpr int panorama_rows = 49;
inline constexpr int panorama_columns = 97;

// The field of view that zooming keeps to, in degrees.
inline constexpr float panorama_fov_min = 30;
inline constexpr float panorama_fov_max = 110;

struct PanoramaMesh {
  std::vector<kit::Vec2> positions;  // screen points
  std::vector<kit::Vec2> uvs;        // texture coordinates, 0 … 1
  std::vector<std::uint32_t> indices;  // three per triangle, into positions
};

// The triangles of the sphere that lie in front of the camera, projected into `rect`.
PanoramaMesh panorama_mesh(const LookAngles& look, const kit::Rect& rect);

// Degrees that one point at the centre of a view `width` points wide spans at `fov` degrees.
float panorama_degrees_per_point(float width, float fov);

// The view: input on the rectangle (drag, wheel, pinch, double-click), then the picture.
// `look` is changed in place; yaw is kept within [0, 360) after every frame.
kit::Response panorama_view(kit::Ui& ui, const kit::Rect& rect, ImTextureID texture, LookAngles& look, kit::Id id);

// The caption of the view direction: "Looking ahead · 90° wide", "Looking 30° left · 75° wide".
std::string look_label(const LookAngles& look);

}  // namespace fotarium::app::ui
