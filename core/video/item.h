// A connected item: a clip, sound, title, caption, graphic or adjustment layer hanging
// on a storyline clip (its anchor) at a source time of that clip, in a numbered lane,
// with its JSON form. Where it lands on the timeline is the lanes' business.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"
#include "core/video/graphic.h"
#include "core/video/json_forms.h"
#include "core/video/keyframes.h"
#include "core/video/text_style.h"

namespace fotarium::core::video {

struct EditItem {
  std::string id;
  std::string kind = "video";  // "video", "audio", "title", "caption", "graphic", "adjustment"
  std::int64_t lane = 1;       // 1, 2, … above the storyline; -1, -2, … below
  std::string anchor;          // the storyline clip it hangs on
  double at = 0;               // source seconds of the anchor clip
  std::optional<std::string> asset_id;
  double in_ = 0;
  double out = 0;
  ParamMap params;
  std::optional<double> speed;
  std::optional<std::vector<SpeedPoint>> curve;
  std::optional<std::string> pattern;
  std::optional<Json> audio;
  std::optional<std::string> text;
  std::optional<Json> style;
  std::optional<Json> grade;
  std::optional<Json> effects;
  std::optional<Json> layer;
  std::optional<Json> graphic;
  std::optional<std::vector<double>> words;
  std::optional<std::vector<double>> beats;  // ascending
  JsonObject extra;
  friend bool operator==(const EditItem&, const EditItem&) = default;
};

Json item_to_json(const EditItem& item);
void write_item(JsonWriter& writer, const EditItem& item);
// None for a value that is not an object or lacks a text "id" or "anchor".
std::optional<EditItem> item_from_json(JsonRef value);

// Whether the kind is exactly one of the six known kinds.
bool item_kind(const EditItem& item);

// The body of a new graphic item; shapes of the table take their default aspect, and a
// line a white stroke of 0.25.
Graphic graphic_new(std::string_view kind, std::string_view value);

// The text style captions start from.
TextStyle caption_style_default();

}  // namespace fotarium::core::video
