#include "core/video/markers.h"

#include "core/unicode.h"
#include "core/video/json_forms.h"
#include "core/video/uuid.h"

namespace fotarium::core::video {

namespace {

struct ColorRow {
  std::string_view name;
  MarkerRgb rgb;
};

constexpr std::array<ColorRow, 6> colors = {{
    {"blue", {64, 140, 255}},
    {"red", {242, 69, 69}},
    {"orange", {255, 153, 38}},
    {"yellow", {250, 214, 51}},
    {"green", {77, 204, 102}},
    {"purple", {173, 107, 242}},
}};

}  // namespace

EditMarker marker_new(std::string_view name, std::string_view kind, std::optional<std::string> anchor, double at) {
  EditMarker marker;
  marker.id = new_uuid();
  marker.name = std::string(name);
  marker.kind = std::string(kind);
  marker.anchor = std::move(anchor);
  marker.at = at;
  return marker;
}

Json marker_to_json(const EditMarker& marker) {
  JsonObject object;
  object.emplace("id", marker.id);
  object.emplace("name", marker.name);
  if (!marker.note.empty()) object.emplace("note", marker.note);
  if (marker.kind != "standard") object.emplace("kind", marker.kind);
  if (marker.color != "blue") object.emplace("color", marker.color);
  if (marker.done) object.emplace("done", true);
  if (marker.anchor) object.emplace("anchor", *marker.anchor);
  object.emplace("at", json_number(marker.at));
  if (marker.length) object.emplace("length", json_number(*marker.length));
  json_put_kept(object, marker.extra);
  return Json(std::move(object));
}

std::optional<EditMarker> marker_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonObject& object = value.as_object();
  std::optional<std::string> id = json_text(json_member(object, "id"));
  std::optional<double> at = json_finite(json_member(object, "at"));
  if (!id || !at) return std::nullopt;
  EditMarker marker;
  marker.id = std::move(*id);
  marker.at = *at;
  marker.name = json_text(json_member(object, "name")).value_or("");
  marker.note = json_text(json_member(object, "note")).value_or("");
  marker.kind = json_text(json_member(object, "kind")).value_or("standard");
  marker.color = json_text(json_member(object, "color")).value_or("blue");
  marker.done = json_is_true(json_member(object, "done"));
  marker.anchor = json_text(json_member(object, "anchor"));
  if (std::optional<double> length = json_finite(json_member(object, "length")); length && *length > 0) {
    marker.length = length;
  }
  marker.extra = json_extra_keys(object, {"id", "at", "name", "note", "kind", "done", "color", "anchor", "length"});
  return marker;
}

std::string marker_display_name(const EditMarker& marker) {
  if (!trim_white_space(marker.name).empty()) return marker.name;
  if (marker.kind == "todo") return "To-Do";
  if (marker.kind == "chapter") return "Chapter";
  return "Marker";
}

MarkerRgb marker_color_rgb(const EditMarker& marker) {
  for (const ColorRow& row : colors) {
    if (row.name == marker.color) return row.rgb;
  }
  return colors[0].rgb;
}

}  // namespace fotarium::core::video
