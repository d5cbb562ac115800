// Adding and removing keys the way the editor's key commands do, and the two lookups of
// parameter values that the renderer and the mask code are handed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/persist/json.h"
#include "core/video/keyframes.h"
#include "core/video/params.h"

namespace fotarium::core::video {

// Adds keys at the time to the parameter and those keyed with it ("x" with "y"), or,
// when the parameter has a key there, removes theirs; a track whose only key goes keeps
// that key's value. Missing tracks are made at their defaults. Names without a
// descriptor change nothing.
void toggle_param_key(ParamMap& params, std::string_view name, double time);

// The track name of a keyed grade adjustment: "grade." and the adjustment's name.
std::string grade_track_name(std::string_view adjustment);

// Adds or removes a key of a grade adjustment, moving the value between the grade's
// recipe and the "grade." track: a new track starts from `static_value` (the grade's
// current value) and the recipe is reset to neutral; removing the last key removes the
// track and puts its value back into the recipe. `grade` is changed in place.
void toggle_grade_key(std::optional<Json>& grade, ParamMap& params, std::string_view adjustment, double time,
                      double static_value);

// For a name: none without a track, none for a key-less track of a built-in parameter at
// its default, else the track's value at the time. The map must outlive the lookup.
std::function<std::optional<double>(std::string_view)> keyed_param_lookup(const ParamMap& params, double time);

// For a name: (false, 0) when the map lacks it; else (changed, value), unchanged only for
// a built-in parameter within 1e-7 of its default. The map must outlive the lookup.
std::function<std::pair<bool, double>(std::string_view)> static_value_lookup(const ValueMap& values);

}  // namespace fotarium::core::video
