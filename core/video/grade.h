// A clip's colour grade as the document keeps it: a JSON object whose "recipe" is a
// photo-style recipe. The fourteen adjustments that can be keyed on the timeline, and
// the two writers that replace the recipe or one adjustment of it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/persist/json.h"

namespace fotarium::core::video {

struct GradeParam {
  std::string_view name;   // the recipe key, and the suffix of its "grade." track
  std::string_view label;
  double neutral = 0;
  double min = 0;
  double max = 0;
  int flag = 0;            // handed to the colour inspector's slider
};

extern const std::array<GradeParam, 14> grade_params;

// The row whose name equals `name` exactly.
const GradeParam* grade_param_spec(std::string_view name);

// The grade (an empty object when there is none) with "recipe" set to the recipe, or
// removed when the recipe holds no key other than "version"; none when the grade is left
// without keys. A recipe that is not an object counts as an empty one.
std::optional<Json> grade_set(const std::optional<Json>& grade, const Json& recipe);
// The grade with one adjustment of its recipe set (in the number form), or removed when
// the value lies within 1e-9 of the adjustment's neutral value (0 for a name without a row).
std::optional<Json> grade_set_adjustment(const std::optional<Json>& grade, std::string_view name, double value);

}  // namespace fotarium::core::video
