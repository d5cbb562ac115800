#include "core/video/canvas.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

constexpr std::array<std::string_view, 6> frame_shapes = {"1:1", "4:5", "4:3", "16:9", "9:16", "21:9"};

std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::round(value)); }

std::optional<double> parse_number(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

Canvas canvas_default() { return Canvas{}; }

std::optional<double> parse_aspect_ratio(std::string_view text) {
  if (std::ranges::find(frame_shapes, text) == frame_shapes.end()) return std::nullopt;
  std::size_t colon = text.find(':');
  std::optional<double> width = parse_number(text.substr(0, colon));
  std::optional<double> height = parse_number(text.substr(colon + 1));
  if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  return *width / *height;
}

Canvas canvas_from_json(const Json* value) {
  Canvas canvas;
  if (value == nullptr || !value->is_object()) return canvas;
  const JsonObject& object = value->as_object();
  if (std::optional<std::string> aspect = json_text(json_member(object, "aspect")); aspect && parse_aspect_ratio(*aspect)) {
    canvas.aspect = std::move(aspect);
  }
  if (std::optional<std::string> background = json_text(json_member(object, "background"))) {
    canvas.background = std::move(*background);
  }
  if (std::optional<std::string> color = json_text(json_member(object, "color"))) canvas.color = std::move(*color);
  if (std::optional<double> blur = json_finite(json_member(object, "blur"))) canvas.blur = std::clamp(*blur, 0.0, 1.0);
  if (std::optional<double> bars = json_finite(json_member(object, "bars")); bars && *bars >= 1 && *bars <= 4) {
    canvas.bars = bars;
  }
  if (std::optional<double> offset = json_finite(json_member(object, "barsOffset"))) {
    canvas.bars_offset = std::clamp(*offset, -1.0, 1.0);
  }
  if (json_text(json_member(object, "barsSurround")) == "blur") canvas.bars_surround = "blur";
  canvas.extra =
      json_extra_keys(object, {"aspect", "background", "color", "blur", "bars", "barsOffset", "barsSurround"});
  return canvas;
}

std::optional<Json> canvas_to_json(const Canvas& canvas) {
  bool is_default = !canvas.aspect && canvas.background == "black" && canvas.color == "#202020FF" &&
                    std::abs(canvas.blur - 0.5) < 0.0001 && !canvas.bars && canvas.bars_offset == 0 &&
                    !canvas.bars_surround && canvas.extra.empty();
  if (is_default) return std::nullopt;
  JsonObject object = canvas.extra;
  if (canvas.aspect) object.insert_or_assign("aspect", *canvas.aspect);
  object.insert_or_assign("background", canvas.background);
  object.insert_or_assign("color", canvas.color);
  object.insert_or_assign("blur", json_number(canvas.blur));
  if (canvas.bars) object.insert_or_assign("bars", json_number(*canvas.bars));
  if (canvas.bars_offset != 0) object.insert_or_assign("barsOffset", json_number(canvas.bars_offset));
  if (canvas.bars_surround) object.insert_or_assign("barsSurround", *canvas.bars_surround);
  return std::optional<Json>(std::in_place, std::move(object));
}

std::optional<Bars> canvas_bars(const Canvas& canvas, double width, double height) {
  if (!canvas.bars || !(*canvas.bars > 0)) return std::nullopt;
  double area = std::min(height, 9 * width / 16);
  double band = width / *canvas.bars;
  if (width < 2 || height < 2 || band >= area - 0.5) return std::nullopt;
  auto w = rounded(width);
  Bars bars;
  bars.band = {0, rounded((height - band) / 2), w, rounded(band)};
  bars.area = {0, rounded((height - area) / 2), w, rounded(area)};
  double offset = std::clamp(canvas.bars_offset, -1.0, 1.0);
  bars.shift = rounded(offset * static_cast<double>(rounded(area) - rounded(band)) / 2);
  return bars;
}

ClipPlacement clip_transform_at(double source_width, double source_height, const ParamMap& params, double time,
                                double frame_width, double frame_height, bool fill) {
  auto at = [&](std::string_view name) { return keyframed_value_at(params, name, time); };
  double w = std::max(source_width, 1.0);
  double h = std::max(source_height, 1.0);
  double left = std::clamp(at("cropLeft"), 0.0, 0.95);
  double right = std::clamp(at("cropRight"), 0.0, 0.95);
  double top = std::clamp(at("cropTop"), 0.0, 0.95);
  double bottom = std::clamp(at("cropBottom"), 0.0, 0.95);
  // At least 2 % of the picture stays visible in each direction.
  for (auto [a, b] : {std::pair{&left, &right}, std::pair{&top, &bottom}}) {
    if (*a + *b > 0.98) {
      double scale = 0.98 / (*a + *b);
      *a *= scale;
      *b *= scale;
    }
  }
  ClipPlacement placement;
  placement.crop_min = {left * w, top * h};
  placement.crop_max = {(1 - right) * w, (1 - bottom) * h};
  placement.source_size = {w, h};
  double across = frame_width / w;
  double down = frame_height / h;
  double base = 0;
  if (std::isnan(across)) {
    base = down;
  } else if (std::isnan(down)) {
    base = across;
  } else {
    base = fill ? std::max(across, down) : std::min(across, down);
  }
  double size = std::clamp(at("scale"), 0.02, 5.0) * base;
  double theta = -std::clamp(at("rotation"), -3600.0, 3600.0) * std::numbers::pi / 180;
  placement.axis_x = {size * std::cos(theta), size * std::sin(theta)};
  placement.axis_y = {-size * std::sin(theta), size * std::cos(theta)};
  double x = std::clamp(at("x"), -2.0, 2.0);
  double y = std::clamp(at("y"), -2.0, 2.0);
  MaskVector centre{frame_width / 2 + x * frame_width, frame_height / 2 - y * frame_height};
  placement.origin = {centre.first - w / 2 * placement.axis_x.first - h / 2 * placement.axis_y.first,
                      centre.second - w / 2 * placement.axis_x.second - h / 2 * placement.axis_y.second};
  placement.opacity = std::clamp(at("opacity"), 0.0, 1.0);
  return placement;
}

bool placement_is_identity(const ClipPlacement& p, double frame_width, double frame_height) {
  auto [w, h] = p.source_size;
  return std::abs(p.axis_x.second) < 1e-6 && std::abs(p.axis_y.first) < 1e-6 &&
         std::abs(p.axis_x.first * w - frame_width) < 1e-6 && std::abs(p.axis_y.second * h - frame_height) < 1e-6 &&
         std::abs(p.origin.first) < 1e-6 && std::abs(p.origin.second) < 1e-6 && p.crop_min == MaskVector{0, 0} &&
         p.crop_max == MaskVector{w, h} && p.opacity >= 1;
}

}  // namespace fotarium::core::video
