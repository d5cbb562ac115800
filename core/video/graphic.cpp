#include "core/video/graphic.h"

#include <algorithm>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

std::optional<Graphic> graphic_from_json(const Json* value) {
  if (value == nullptr || !value->is_object()) return std::nullopt;
  const JsonObject& object = value->as_object();
  Graphic graphic;
  auto text = [&](std::string_view key, std::string& field) {
    if (std::optional<std::string> read = json_text(json_member(object, key))) field = std::move(*read);
  };
  auto number = [&](std::string_view key, double& field, double low, double high) {
    if (std::optional<double> read = json_double(json_member(object, key))) field = *read;
    field = std::clamp(field, low, high);
  };
  text("kind", graphic.kind);
  text("value", graphic.value);
  text("fill", graphic.fill);
  text("stroke", graphic.stroke);
  number("strokeWidth", graphic.stroke_width, 0, 1);
  number("corner", graphic.corner, 0, 1);
  number("aspect", graphic.aspect, 0.05, 40);
  number("amount", graphic.amount, 0, 1);
  graphic.extra =
      json_extra_keys(object, {"kind", "value", "fill", "stroke", "strokeWidth", "corner", "aspect", "amount"});
  return graphic;
}

Json graphic_to_json(const Graphic& graphic) {
  JsonObject object;
  object.emplace("kind", graphic.kind);
  object.emplace("value", graphic.value);
  if (graphic.kind != "emoji") {
    object.emplace("fill", graphic.fill);
    object.emplace("stroke", graphic.stroke);
    object.emplace("strokeWidth", json_number(graphic.stroke_width));
    object.emplace("corner", json_number(graphic.corner));
    object.emplace("aspect", json_number(graphic.aspect));
    object.emplace("amount", json_number(graphic.amount));
  }
  json_put_kept(object, graphic.extra);
  return Json(std::move(object));
}

}  // namespace fotarium::core::video
