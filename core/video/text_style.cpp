#include "core/video/text_style.h"

#include <algorithm>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

TextStyle text_style_default() { return TextStyle{}; }

TextStyle text_style_from_json(const Json* value) {
  TextStyle style;
  if (value == nullptr || !value->is_object()) return style;
  const JsonObject& object = value->as_object();
  auto text = [&](std::string_view key, std::string& field) {
    if (std::optional<std::string> read = json_text(json_member(object, key))) field = std::move(*read);
  };
  auto number = [&](std::string_view key, double& field) {
    if (std::optional<double> read = json_finite(json_member(object, key))) field = *read;
  };
  text("template", style.template_name);
  text("font", style.font);
  text("weight", style.weight);
  text("color", style.color);
  text("boxColor", style.box_color);
  text("alignment", style.alignment);
  text("vertical", style.vertical);
  text("animateIn", style.animate_in);
  text("animateOut", style.animate_out);
  number("size", style.size);
  number("anchorX", style.anchor_x);
  number("anchorY", style.anchor_y);
  number("width", style.width);
  number("animation", style.animation);
  style.size = std::clamp(style.size, 8.0, 400.0);
  style.width = std::clamp(style.width, 0.1, 1.0);
  style.animation = std::clamp(style.animation, 0.0, 5.0);
  style.box = json_bool(json_member(object, "box")).value_or(false);
  style.shadow = json_bool(json_member(object, "shadow")).value_or(true);
  style.backdrop = json_text(json_member(object, "backdrop"));
  style.extra = json_extra_keys(object, {"template", "font", "size", "weight", "color", "box", "boxColor", "shadow",
                                         "backdrop", "alignment", "anchorX", "anchorY", "vertical", "width",
                                         "animateIn", "animateOut", "animation"});
  return style;
}

Json text_style_to_json(const TextStyle& style) {
  JsonObject object;
  object.emplace("template", style.template_name);
  object.emplace("font", style.font);
  object.emplace("size", json_number(style.size));
  object.emplace("weight", style.weight);
  object.emplace("color", style.color);
  object.emplace("box", style.box);
  object.emplace("boxColor", style.box_color);
  object.emplace("shadow", style.shadow);
  if (style.backdrop) object.emplace("backdrop", *style.backdrop);
  object.emplace("alignment", style.alignment);
  object.emplace("anchorX", json_number(style.anchor_x));
  object.emplace("anchorY", json_number(style.anchor_y));
  object.emplace("vertical", style.vertical);
  object.emplace("width", json_number(style.width));
  object.emplace("animateIn", style.animate_in);
  object.emplace("animateOut", style.animate_out);
  object.emplace("animation", json_number(style.animation));
  json_put_kept(object, style.extra);
  return Json(std::move(object));
}

}  // namespace fotarium::core::video
