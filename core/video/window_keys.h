// Grade windows keyed on the video timeline: a window's mask values as keyframe tracks
// "win.<window id>.<value>" in the parameter map of the clip or item whose grade holds
// the window, with the grade's recipe keeping each window's static values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/persist/json.h"
#include "core/video/grade_window.h"
#include "core/video/keyframes.h"

namespace fotarium::core::video {

// "win.", the id, "." and the mask value key without "mask.".
std::string window_value_key(std::string_view window_id, std::string_view mask_key);
// The window id and the full mask value key of a window track; none for other names.
// The value's name is what follows the last ".", so ids holding dots keep their tracks.
std::optional<std::pair<std::string, std::string>> parse_window_value_key(std::string_view name);
// The x and y tracks of a window together, any other window track alone; nothing for
// names that are no window tracks.
std::vector<std::string> window_key_group(std::string_view name);
// Whether a track of the window has a key.
bool window_is_keyed(const ParamMap& params, std::string_view window_id);

// The recipe with every keyed window value set to its track's value at the time.
Json windows_apply_keys_at(const Json& recipe, const ParamMap& params, double time);
// The recipe to store after the user changed `edited` (the recipe as seen at the time):
// a changed keyed value becomes a key at the time and the stored value stays; unkeyed
// values are taken as edited; tracks of missing windows, and names that do not parse, go.
Json windows_fold_keys(const Json& edited, const Json& stored, ParamMap& params, double time);
// The recipe with the static values of key-less window tracks folded in; those tracks,
// and tracks of missing windows, leave the map.
Json windows_apply_keys(const Json& recipe, ParamMap& params);
// Adds (or, with `remove`, takes away) keys at the time on the given (track, mask value
// key) pairs of a window, then folds key-less tracks back into the grade's recipe.
void key_window_values(std::optional<Json>& grade, ParamMap& params, const GradeWindow& window,
                       const std::vector<std::pair<std::string, std::string>>& tracks, bool remove, double time,
                       const Json& recipe);

// One analysed frame of Track Window: the followed box, in the units of the window's x
// and y values, its source time and its turn in degrees.
struct TrackedSample {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double time = 0;
  double angle = 0;
};

struct WindowTrackingKeys {
  std::vector<Keyframe> x;
  std::vector<Keyframe> y;
  std::optional<std::vector<Keyframe>> rotation;  // only when the box turned
};

// Linear keys that make the window's centre follow the box's from where the window
// stood (every third sample and the last), and its rotation follow the box's turn when it
// turned by more than a degree.
WindowTrackingKeys window_tracking_keys(const std::vector<TrackedSample>& samples, double x0, double y0, double r0);

}  // namespace fotarium::core::video
