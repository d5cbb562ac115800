// A storyline clip (a section): the source it plays, the part of it, its speed, its
// keyframed parameters and six styling parts carried as JSON, with its JSON form.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/persist/json.h"
#include "core/video/json_forms.h"
#include "core/video/keyframes.h"

namespace fotarium::core::video {

struct Clip {
  std::string id;
  std::string asset_id;  // a source's id, or the id of the compound the clip plays
  double in_ = 0;        // source seconds
  double out = 0;
  std::optional<double> speed;
  std::optional<std::vector<SpeedPoint>> curve;
  std::optional<std::string> pattern;  // the speed pattern the curve came from
  ParamMap params;
  // Kept styling parts, held as read; null reads as absent.
  std::optional<Json> audio;
  std::optional<Json> transition_in;
  std::optional<Json> grade;
  std::optional<Json> effects;
  std::optional<Json> layer;
  std::optional<Json> angle;
  JsonObject extra;
  friend bool operator==(const Clip&, const Clip&) = default;
};

Json clip_to_json(const Clip& clip);
void write_clip(JsonWriter& writer, const Clip& clip);
// None for a value that is not an object, lacks a text "id" or "assetId", or a number
// "in" or "out". A clip whose "out" lies before its "in" plays nothing (out = in): a
// reversed range would run its storyline backwards.
std::optional<Clip> clip_from_json(JsonRef value);

// The fade lengths a clip of `length` seconds shows: each held within 0…length, both
// scaled down together when they overlap.
std::pair<double, double> fit_sound_fades(double fade_in, double fade_out, double length);

// Whether the clip's "params" would be written (some track survives the default filter).
bool clip_writes_params(const ParamMap& params);

}  // namespace fotarium::core::video
