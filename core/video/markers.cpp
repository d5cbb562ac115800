#include "core/video/markers.h"

#include "core/text/unicode.h"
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

void write_marker(JsonWriter& writer, const EditMarker& marker) {
  JsonObjectOut object(writer, marker.extra);
  if (marker.anchor) object["anchor"].string(*marker.anchor);
  write_json_number(object["at"], marker.at);
  if (marker.color != "blue") object["color"].string(marker.color);
  if (marker.done) object["done"].boolean(true);
  object["id"].string(marker.id);
  if (marker.kind != "standard") object["kind"].string(marker.kind);
  if (marker.length) write_json_number(object["length"], *marker.length);
  object["name"].string(marker.name);
  if (!marker.note.empty()) object["note"].string(marker.note);
}

Json marker_to_json(const EditMarker& marker) {
  return json_written_by([&](JsonWriter& writer) { write_marker(writer, marker); });
}

std::optional<EditMarker> marker_from_json(JsonRef value) {
  static constexpr std::array<std::string_view, 9> keys = {"id",   "at",    "name",   "note",  "kind",
                                                           "done", "color", "anchor", "length"};
  std::optional<JsonRecord<9>> record = json_record(value, keys);
  if (!record) return std::nullopt;
  const auto& known = record->known;
  std::optional<std::string> id = ref_text(known[0]);
  std::optional<double> at = ref_finite(known[1]);
  if (!id || !at) return std::nullopt;
  EditMarker marker;
  marker.id = std::move(*id);
  marker.at = *at;
  marker.name = ref_text(known[2]).value_or("");
  marker.note = ref_text(known[3]).value_or("");
  marker.kind = ref_text(known[4]).value_or("standard");
  marker.done = ref_is_true(known[5]);
  marker.color = ref_text(known[6]).value_or("blue");
  marker.anchor = ref_text(known[7]);
  if (std::optional<double> length = ref_finite(known[8]); length && *length > 0) marker.length = length;
  marker.extra = std::move(record->extra);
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
