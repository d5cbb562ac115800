// The edit's frame: its shape, what fills it around a picture that does not cover it,
// and the cinematic bars; and the placement of a clip's picture in the frame at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/persist/json.h"
#include "core/video/keyframes.h"
#include "core/video/mask_shape.h"

namespace fotarium::core::video {

struct Canvas {
  std::optional<std::string> aspect;  // "1:1", "4:5", "4:3", "16:9", "9:16" or "21:9"
  std::string background = "black";   // "black", "blur" or "color"
  std::string color = "#202020FF";
  double blur = 0.5;                   // 0…1
  std::optional<double> bars;          // the picture band's width to height, 1…4
  double bars_offset = 0;              // -1…1, positive moves the picture up
  std::optional<std::string> bars_surround;  // "blur" instead of black bars
  JsonObject extra;
  friend bool operator==(const Canvas&, const Canvas&) = default;
};

Canvas canvas_default();
// The default canvas overwritten by what the object holds; anything else gives the default.
Canvas canvas_from_json(const Json* value);
inline Canvas canvas_from_json(const std::optional<Json>& value) { return canvas_from_json(value ? &*value : nullptr); }
// None for the default canvas, so that it leaves no "canvas" key.
std::optional<Json> canvas_to_json(const Canvas& canvas);

// Width over height for exactly one of the six frame shapes.
std::optional<double> parse_aspect_ratio(std::string_view text);

struct PixelRect {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Bars {
  PixelRect band;        // where the picture shows
  PixelRect area;        // the 16:9 area the bars sit in
  std::int64_t shift = 0;  // rows the picture moves up inside the band
  friend bool operator==(const Bars&, const Bars&) = default;
};

// The bars on a width × height frame; none without bars, or when the band would fill
// its area.
std::optional<Bars> canvas_bars(const Canvas& canvas, double width, double height);

// Where a clip's source picture lands in the frame (pixels, y downward): a source point
// (u, v) goes to origin + u · axis_x + v · axis_y; only the crop rectangle is drawn.
struct ClipPlacement {
  MaskVector crop_min{0, 0};
  MaskVector crop_max{0, 0};
  MaskVector source_size{1, 1};
  MaskVector axis_x{1, 0};
  MaskVector axis_y{0, 1};
  MaskVector origin{0, 0};
  double opacity = 1;
};

// The placement at source time `time` from the clip's crops, scale, rotation, position
// and opacity; `fill` makes the base size cover the frame instead of fitting in it.
ClipPlacement clip_transform_at(double source_width, double source_height, const ParamMap& params, double time,
                                double frame_width, double frame_height, bool fill);
// The whole uncropped source exactly on the frame, unturned and opaque.
bool placement_is_identity(const ClipPlacement& placement, double frame_width, double frame_height);

}  // namespace fotarium::core::video
