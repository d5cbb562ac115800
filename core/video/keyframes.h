// Keyframed values: a number of a clip or connected item that may change over time, a
// constant plus keys sorted by time, each with an easing to the next key. Key times are
// source seconds of the clip that owns them, so keys stay on their picture when the
// clip is trimmed, moved or retimed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"
#include "core/video/json_ref.h"

namespace fotarium::core::video {

enum class Interpolation : std::uint8_t {
  Linear,
  Smooth,
  Hold,
  EaseIn,
  EaseOut,
  EaseInOut,
  Overshoot,
  Bounce,
  Custom,
};

// The JSON name: "linear", "smooth", …, "custom".
std::string_view interpolation_name(Interpolation interpolation);
// Exact, case-sensitive; any other text, "smooth" included, gives smooth.
Interpolation easing_from_name(std::string_view name);

// The inner control points x1, y1, x2, y2 of a cubic Bezier from (0, 0) to (1, 1).
using EaseCurve = std::array<double, 4>;

struct Keyframe {
  double time = 0;  // source seconds
  double value = 0;
  Interpolation interpolation = Interpolation::Smooth;  // towards the next key
  std::optional<EaseCurve> curve;                       // used by custom keys only
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

struct Keyframed {
  double constant = 0;          // the value while there are no keys
  std::vector<Keyframe> keys;   // ascending by time
  friend bool operator==(const Keyframed&, const Keyframed&) = default;
};

// A clip's or item's parameters by name, in byte order.
using ParamMap = std::map<std::string, Keyframed, std::less<>>;

// The eased progress of x (clamped to 0…1; not-a-number passes through).
double ease_progress(Interpolation kind, double x, const std::optional<EaseCurve>& curve);

// The track's value at a time: the constant without keys, the first or last key's value
// outside the keys, else eased between the two keys around the time by the earlier key's
// easing (a hold key keeps its value; keys closer than 1e-6 s give the later value).
double keyframed_value(const Keyframed& track, double time);
// The named track's value at a time, or the parameter's default when the map has no
// such track (0 for a name without a descriptor).
double keyframed_value_at(const ParamMap& params, std::string_view name, double time);

// Without keys a plain number; with keys {"keys":[{"t","v","i","c"}…]}, "i" left out for
// smooth and "c" written only for a custom key that has a curve.
Json keyframed_to_json(const Keyframed& track);
void write_keyframed(JsonWriter& writer, const Keyframed& track);
// A number gives a constant; {"keys":[…]} the readable keys sorted by time, the constant
// being the first key's value; anything else, or no readable key, gives none.
std::optional<Keyframed> keyframed_from_json(JsonRef value);
// One element of a "keys" array: an object whose "t" and "v" are finite numbers.
std::optional<Keyframe> keyframe_from_json(JsonRef value);

// Every member of a "params" object that reads as a track; an empty map for anything else.
ParamMap params_from_json(const std::optional<JsonRef>& value);
ParamMap params_from_json(const Json* value);
// The tracks worth writing: all but key-less tracks of a built-in parameter whose value
// lies within 1e-7 of its default.
ParamMap keyframe_tracks_list(const ParamMap& params);
// Whether any track is worth writing, so that a "params" member is written at all.
bool keyframe_tracks_to_write(const ParamMap& params);
// One member per track worth writing.
Json params_to_json(const ParamMap& params);
void write_params(JsonWriter& writer, const ParamMap& params);

// Sets the value at a time: the constant of a key-less track; else the first key within
// 0.008 s; else a new key taking the easing of the last key before the time.
void keyframe_track_set_key(Keyframed& track, double time, double value);
// Makes sure a key lies within 0.008 s of the time, holding the value the track has there.
void keyframe_track_ensure_key(Keyframed& track, double time);
// Removes the first key within 0.008 s of the time; when it was the only key the
// constant takes its value. The removed key, if one was.
std::optional<Keyframe> keyframe_track_remove_key(Keyframed& track, double time);
// Whether a key lies within 0.008 s of the time.
bool keyframe_track_has_key_at(const Keyframed& track, double time);

}  // namespace fotarium::core::video
