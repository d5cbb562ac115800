#include "core/video/item.h"

#include <algorithm>
#include <array>
#include <compare>
#include <utility>

namespace fotarium::core::video {

namespace {

constexpr std::array<std::string_view, 6> known_kinds = {"video", "audio", "title", "caption", "graphic", "adjustment"};

struct ShapeRow {
  std::string_view name;
  std::string_view label;
  double aspect;
};

constexpr std::array<ShapeRow, 6> shapes = {{
    {"rectangle", "Rectangle", 1.6},
    {"circle", "Circle", 1.0},
    {"line", "Line", 8.0},
    {"arrow", "Arrow", 2.5},
    {"star", "Star", 1.0},
    {"bubble", "Speech Bubble", 1.5},
}};

void put_kept_part(JsonObject& object, std::string_view key, const std::optional<Json>& part) {
  if (json_is_meaningful(part)) object.emplace(std::string(key), *part);
}

Json numbers_to_json(const std::vector<double>& numbers) {
  JsonArray array;
  array.reserve(numbers.size());
  for (double number : numbers) array.push_back(json_number(number));
  return Json(std::move(array));
}

// An array of numbers only; one other element gives nothing.
std::optional<std::vector<double>> numbers_from_json(const Json* value) {
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<double> numbers;
  numbers.reserve(value->as_array().size());
  for (const Json& element : value->as_array()) {
    if (!element.is_number()) return std::nullopt;
    numbers.push_back(element.as_double());
  }
  return numbers;
}

}  // namespace

Json item_to_json(const EditItem& item) {
  JsonObject object;
  object.emplace("id", item.id);
  object.emplace("kind", item.kind);
  object.emplace("lane", item.lane);
  object.emplace("anchor", item.anchor);
  object.emplace("at", json_number(item.at));
  if (item.asset_id) object.emplace("assetId", *item.asset_id);
  object.emplace("in", json_number(item.in_));
  object.emplace("out", json_number(item.out));
  if (ParamMap tracks = keyframe_tracks_list(item.params); !tracks.empty()) {
    object.emplace("params", params_to_json(tracks));
  }
  if (item.speed) object.emplace("speed", json_number(*item.speed));
  if (item.curve) object.emplace("curve", speed_points_to_json(*item.curve));
  if (item.pattern) object.emplace("pattern", *item.pattern);
  put_kept_part(object, "audio", item.audio);
  if (item.text) object.emplace("text", *item.text);
  if (item.style) object.emplace("style", *item.style);
  put_kept_part(object, "grade", item.grade);
  put_kept_part(object, "effects", item.effects);
  put_kept_part(object, "layer", item.layer);
  if (item.graphic) object.emplace("graphic", *item.graphic);
  if (item.words) object.emplace("words", numbers_to_json(*item.words));
  if (item.beats && !item.beats->empty()) object.emplace("beats", numbers_to_json(*item.beats));
  json_put_kept(object, item.extra);
  return Json(std::move(object));
}

std::optional<EditItem> item_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonObject& object = value.as_object();
  std::optional<std::string> id = json_text(json_member(object, "id"));
  std::optional<std::string> anchor = json_text(json_member(object, "anchor"));
  if (!id || !anchor) return std::nullopt;
  EditItem item;
  item.id = std::move(*id);
  item.anchor = std::move(*anchor);
  if (std::optional<std::string> kind = json_text(json_member(object, "kind"))) item.kind = std::move(*kind);
  item.lane = json_int64(json_member(object, "lane")).value_or(1);
  item.at = json_double(json_member(object, "at")).value_or(0);
  item.asset_id = json_text(json_member(object, "assetId"));
  item.in_ = json_double(json_member(object, "in")).value_or(0);
  item.out = json_double(json_member(object, "out")).value_or(0);
  item.params = params_from_json(json_member(object, "params"));
  if (std::optional<double> speed = json_double(json_member(object, "speed")); speed && *speed > 0) item.speed = speed;
  item.curve = speed_curve_from_json(json_member(object, "curve"));
  item.pattern = json_text(json_member(object, "pattern"));
  item.audio = json_get_value(object, "audio");
  item.text = json_text(json_member(object, "text"));
  item.style = json_get_value(object, "style");
  item.grade = json_get_value(object, "grade");
  item.effects = json_get_value(object, "effects");
  item.layer = json_get_value(object, "layer");
  item.graphic = json_get_value(object, "graphic");
  item.words = numbers_from_json(json_member(object, "words"));
  item.beats = numbers_from_json(json_member(object, "beats"));
  if (item.beats) {
    std::ranges::sort(*item.beats, [](double a, double b) { return std::strong_order(a, b) < 0; });
  }
  item.extra = json_extra_keys(object, {"id", "kind", "lane", "anchor", "at", "assetId", "in", "out", "params",
                                        "speed", "curve", "pattern", "audio", "text", "style", "grade", "effects",
                                        "layer", "graphic", "words", "beats"});
  return item;
}

bool item_kind(const EditItem& item) { return std::ranges::find(known_kinds, item.kind) != known_kinds.end(); }

Graphic graphic_new(std::string_view kind, std::string_view value) {
  Graphic graphic;
  graphic.kind = std::string(kind);
  graphic.value = std::string(value);
  graphic.stroke_width = 0;
  graphic.corner = 0.15;
  graphic.aspect = 1.0;
  graphic.amount = 0.5;
  if (kind != "shape") return graphic;
  for (const ShapeRow& shape : shapes) {
    if (shape.name == value) graphic.aspect = shape.aspect;
  }
  if (value == "line") {
    graphic.stroke_width = 0.25;
    graphic.stroke = "#FFFFFFFF";
  }
  return graphic;
}

TextStyle caption_style_default() {
  TextStyle style = text_style_default();
  style.template_name = "caption";
  style.weight = "medium";
  style.vertical = "bottom";
  style.animate_in = "none";
  style.animate_out = "none";
  style.size = 44;
  style.anchor_y = 0.06;
  style.box = true;
  style.shadow = false;
  return style;
}

}  // namespace fotarium::core::video
