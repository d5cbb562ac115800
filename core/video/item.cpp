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

constexpr std::array<std::string_view, 21> item_keys = {
    "id",    "kind",  "lane",   "anchor", "at",    "assetId", "in",      "out",   "params", "speed", "curve",
    "pattern", "audio", "text", "style",  "grade", "effects", "layer", "graphic", "words", "beats"};

void write_numbers(JsonWriter& writer, const std::vector<double>& numbers) {
  writer.begin_array();
  for (double number : numbers) write_json_number(writer, number);
  writer.end_array();
}

// An array of numbers only; one other element gives nothing.
std::optional<std::vector<double>> numbers_from_json(const std::optional<JsonRef>& value) {
  return read_json_list_whole(value, [](JsonRef element) -> std::optional<double> {
    if (!element.is_number()) return std::nullopt;
    return element.as_double();
  });
}

}  // namespace

void write_item(JsonWriter& writer, const EditItem& item) {
  JsonObjectOut object(writer, item.extra);
  object["anchor"].string(item.anchor);
  if (item.asset_id) object["assetId"].string(*item.asset_id);
  write_json_number(object["at"], item.at);
  write_kept_part(object, "audio", item.audio);
  if (item.beats && !item.beats->empty()) write_numbers(object["beats"], *item.beats);
  if (item.curve) write_speed_points(object["curve"], *item.curve);
  write_kept_part(object, "effects", item.effects);
  write_kept_part(object, "grade", item.grade);
  if (item.graphic) object["graphic"].value(*item.graphic);
  object["id"].string(item.id);
  write_json_number(object["in"], item.in_);
  object["kind"].string(item.kind);
  object["lane"].integer(item.lane);
  write_kept_part(object, "layer", item.layer);
  write_json_number(object["out"], item.out);
  if (keyframe_tracks_to_write(item.params)) write_params(object["params"], item.params);
  if (item.pattern) object["pattern"].string(*item.pattern);
  if (item.speed) write_json_number(object["speed"], *item.speed);
  if (item.style) object["style"].value(*item.style);
  if (item.text) object["text"].string(*item.text);
  if (item.words) write_numbers(object["words"], *item.words);
}

Json item_to_json(const EditItem& item) {
  return json_written_by([&](JsonWriter& writer) { write_item(writer, item); });
}

std::optional<EditItem> item_from_json(JsonRef value) {
  std::optional<JsonRecord<21>> record = json_record(value, item_keys);
  if (!record) return std::nullopt;
  const auto& known = record->known;
  std::optional<std::string> id = ref_text(known[0]);
  std::optional<std::string> anchor = ref_text(known[3]);
  if (!id || !anchor) return std::nullopt;
  EditItem item;
  item.id = std::move(*id);
  item.anchor = std::move(*anchor);
  if (std::optional<std::string> kind = ref_text(known[1])) item.kind = std::move(*kind);
  item.lane = ref_int64(known[2]).value_or(1);
  item.at = ref_double(known[4]).value_or(0);
  item.asset_id = ref_text(known[5]);
  item.in_ = ref_double(known[6]).value_or(0);
  item.out = ref_double(known[7]).value_or(0);
  item.params = params_from_json(known[8]);
  if (std::optional<double> speed = ref_double(known[9]); speed && *speed > 0) item.speed = speed;
  item.curve = speed_curve_from_json(known[10]);
  item.pattern = ref_text(known[11]);
  item.audio = ref_kept(known[12]);
  item.text = ref_text(known[13]);
  item.style = ref_kept(known[14]);
  item.grade = ref_kept(known[15]);
  item.effects = ref_kept(known[16]);
  item.layer = ref_kept(known[17]);
  item.graphic = ref_kept(known[18]);
  item.words = numbers_from_json(known[19]);
  item.beats = numbers_from_json(known[20]);
  if (item.beats) {
    std::ranges::sort(*item.beats, [](double a, double b) { return std::strong_order(a, b) < 0; });
  }
  item.extra = std::move(record->extra);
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
