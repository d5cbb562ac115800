// Grade windows: masked secondary adjustments inside a photo recipe or a video grade's
// recipe ("windows", at most eight, in order). Each carries a mask shape, its mask
// values, its own small recipe of the window groups, an on switch and a name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"
#include "core/video/mask_shape.h"
#include "core/video/params.h"

namespace fotarium::core::video {

struct GradeWindow {
  std::string id;  // never empty; six hexadecimal digits for windows made here
  std::string name;
  Mask mask;
  ValueMap values;  // only keys of the mask value table, finite and off their defaults
  Json recipe;      // the window groups only, never "windows"
  bool on = true;
  JsonObject kept;
  friend bool operator==(const GradeWindow&, const GradeWindow&) = default;
};

inline constexpr std::size_t grade_window_limit = 8;

// "A grade holds up to 8 windows."
std::string grade_window_limit_message();

// The mask value row whose key equals `key` exactly.
const MaskParam* mask_param_spec(std::string_view key);
// Only known keys with finite numbers more than 1e-7 off their row's default.
ValueMap mask_values_changed(const ValueMap& values);

GradeWindow window_make(std::string id, std::string name, Mask mask, const ValueMap& values);
// A new window of the shape with its starting values, a fresh id and the first free name.
GradeWindow window_new(std::string_view shape, const std::vector<GradeWindow>& existing);
// Six hexadecimal digits of a fresh identifier that no existing window has.
std::string window_new_id(const std::vector<GradeWindow>& existing);
// "Window N" with the smallest N no existing window is named.
std::string window_new_name(const std::vector<GradeWindow>& existing);

// None unless the value is an object with a non-empty text "id" and a "mask" object
// whose "shape" is a text.
std::optional<GradeWindow> window_from_json(const Json& value);
Json window_to_json(const GradeWindow& window);
// A fresh recipe that takes from `stored` only the window groups' keys and switches.
Json window_recipe_from(const Json& stored);

// Sets one mask value, clamped to its row; an unknown key is ignored.
void window_set_mask_value(GradeWindow& window, std::string_view key, double value);
// Star, heart, linear, mirror, circle, ellipse and rectangle, and a pen of 3 points or more.
bool window_shape_is_usable(const GradeWindow& window);
// On, usable, and its recipe changes the picture.
bool window_is_effective(const GradeWindow& window);

// The readable windows in order, a repeated id skipped, at most eight.
std::vector<GradeWindow> recipe_windows(const Json& recipe);
// Writes the first eight windows, or removes "windows" for none; a recipe that is not an
// object becomes an empty one first.
void recipe_set_windows(Json& recipe, const std::vector<GradeWindow>& windows);
std::optional<GradeWindow> recipe_window_by_id(const Json& recipe, std::string_view id);
// The windows that take effect: none while the windows group is switched off.
std::vector<GradeWindow> recipe_active_windows(const Json& recipe);
// The recipe an adjustment control edits: the window's own when the id names one.
Json recipe_or_window_recipe(const Json& recipe, const std::optional<std::string>& window_id);

std::string_view window_shape_label(std::string_view shape);
std::string_view window_shape_menu_label(std::string_view shape);

}  // namespace fotarium::core::video
