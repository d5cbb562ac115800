// Markers of an edit: plain markers, to-dos and chapters, either anchored to a clip or
// item (their "at" a source time of it) or standing at a timeline time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/persist/json.h"
#include "core/video/json_ref.h"

namespace fotarium::core::video {

struct EditMarker {
  std::string id;
  std::string name;
  std::string note;
  std::string kind = "standard";  // "standard", "todo", "chapter"; other texts are kept
  std::string color = "blue";
  bool done = false;
  std::optional<std::string> anchor;
  double at = 0;  // source seconds of the anchor, or timeline seconds without one
  std::optional<double> length;  // present only when positive
  JsonObject extra;
  friend bool operator==(const EditMarker&, const EditMarker&) = default;
};

struct MarkerRgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const MarkerRgb&, const MarkerRgb&) = default;
};

EditMarker marker_new(std::string_view name, std::string_view kind, std::optional<std::string> anchor, double at);
Json marker_to_json(const EditMarker& marker);
void write_marker(JsonWriter& writer, const EditMarker& marker);
// None unless the value is an object with a text "id" and a finite number "at".
std::optional<EditMarker> marker_from_json(JsonRef value);
// The name when it holds anything but white space, else the kind's label ("Marker",
// "To-Do", "Chapter"; "Marker" for other kinds).
std::string marker_display_name(const EditMarker& marker);
// The colour by its exact name; any other name draws blue.
MarkerRgb marker_color_rgb(const EditMarker& marker);

}  // namespace fotarium::core::video
