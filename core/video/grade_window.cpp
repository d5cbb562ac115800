#include "core/video/grade_window.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "core/recipe.h"
#include "core/video/json_forms.h"
#include "core/video/recipe_groups.h"
#include "core/video/uuid.h"

namespace fotarium::core::video {

namespace {

constexpr std::string_view mask_prefix = "mask.";

struct ShapeLabels {
  std::string_view shape;
  std::string_view label;
  std::string_view menu_label;
};

constexpr std::array<ShapeLabels, 8> shape_labels = {{
    {"rectangle", "Rectangle", "Rectangle"},
    {"ellipse", "Ellipse", "Ellipse"},
    {"circle", "Circle", "Circle"},
    {"linear", "Linear", "Linear (Gradient)"},
    {"mirror", "Mirror", "Mirror"},
    {"star", "Star", "Star"},
    {"heart", "Heart", "Heart"},
    {"polygon", "Pen", "Pen (Draw a Shape)"},
}};

const ShapeLabels* labels_of(std::string_view shape) {
  auto row = std::ranges::find(shape_labels, shape, &ShapeLabels::shape);
  return row == shape_labels.end() ? nullptr : &*row;
}

}  // namespace

std::string grade_window_limit_message() {
  return fmt::format("A grade holds up to {} windows.", grade_window_limit);
}

const MaskParam* mask_param_spec(std::string_view key) {
  auto row = std::ranges::find(mask_params, key, &MaskParam::key);
  return row == mask_params.end() ? nullptr : &*row;
}

ValueMap mask_values_changed(const ValueMap& values) {
  ValueMap changed;
  for (const auto& [key, value] : values) {
    const MaskParam* row = mask_param_spec(key);
    if (row == nullptr || !std::isfinite(value) || !(std::abs(value - row->default_value) > 1e-7)) continue;
    changed.emplace_hint(changed.end(), key, value);
  }
  return changed;
}

GradeWindow window_make(std::string id, std::string name, Mask mask, const ValueMap& values) {
  GradeWindow window;
  window.id = std::move(id);
  window.name = std::move(name);
  window.mask = std::move(mask);
  window.values = mask_values_changed(values);
  window.recipe = recipe_new();
  return window;
}

std::string window_new_id(const std::vector<GradeWindow>& existing) {
  for (;;) {
    std::string candidate = new_uuid().substr(0, 6);
    if (std::ranges::none_of(existing, [&](const GradeWindow& w) { return w.id == candidate; })) return candidate;
  }
}

std::string window_new_name(const std::vector<GradeWindow>& existing) {
  for (std::size_t n = 1;; ++n) {
    std::string name = fmt::format("Window {}", n);
    if (std::ranges::none_of(existing, [&](const GradeWindow& w) { return w.name == name; })) return name;
  }
}

GradeWindow window_new(std::string_view shape, const std::vector<GradeWindow>& existing) {
  ValueMap values = {{"mask.softOut", 0.06}, {"mask.feather", 0}};
  auto size = [&](double width, double height) {
    values["mask.width"] = width;
    values["mask.height"] = height;
  };
  if (shape == "rectangle") size(0.45, 0.4);
  if (shape == "ellipse") size(0.45, 0.35);
  if (shape == "polygon") size(1, 1);
  if (shape == "circle") size(0.4, 0.4);
  if (shape == "linear") {
    values["mask.softIn"] = 0.15;
    values["mask.softOut"] = 0.15;
  }
  Mask mask;
  mask.shape = std::string(shape);
  return window_make(window_new_id(existing), window_new_name(existing), std::move(mask), values);
}

Json window_recipe_from(const Json& stored) {
  Recipe recipe = recipe_paste_groups(std::nullopt, stored, window_groups, false);
  if (recipe.is_object()) recipe.as_object().erase("windows");
  return recipe;
}

std::optional<GradeWindow> window_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonObject& object = value.as_object();
  std::optional<std::string> id = json_text(json_member(object, "id"));
  if (!id || id->empty()) return std::nullopt;
  const Json* mask = json_member(object, "mask");
  if (mask == nullptr || !mask->is_object() || !json_text(mask->find("shape"))) return std::nullopt;

  GradeWindow window;
  window.id = std::move(*id);
  window.mask = mask_from_json(*mask);
  if (const Json* values = json_member(object, "values"); values != nullptr && values->is_object()) {
    for (const auto& [key, number] : values->as_object()) {
      std::optional<double> finite = json_finite(&number);
      if (!finite) continue;
      std::string full = std::string(mask_prefix) + key;
      const MaskParam* row = mask_param_spec(full);
      if (row == nullptr) continue;
      window.values[std::string(row->key)] = std::clamp(*finite, row->min, row->max);
    }
  }
  window.name = json_text(json_member(object, "name")).value_or("Window");
  window.values = mask_values_changed(window.values);
  window.on = json_bool(json_member(object, "on")).value_or(true);
  const Json* recipe = json_member(object, "recipe");
  window.recipe = window_recipe_from(recipe != nullptr ? *recipe : Json(nullptr));
  window.kept = json_extra_keys(object, {"id", "name", "mask", "values", "on", "recipe"});
  return window;
}

Json window_to_json(const GradeWindow& window) {
  JsonObject object = window.kept;
  object.insert_or_assign("id", window.id);
  object.insert_or_assign("name", window.name);
  object.insert_or_assign("mask", mask_to_json(window.mask));
  if (ValueMap changed = mask_values_changed(window.values); !changed.empty()) {
    JsonObject values;
    for (const auto& [key, value] : changed) values.emplace(key.substr(mask_prefix.size()), json_number(value));
    object.insert_or_assign("values", std::move(values));
  } else {
    object.erase("values");
  }
  if (!window.on) {
    object.insert_or_assign("on", false);
  } else {
    object.erase("on");
  }
  object.insert_or_assign("recipe", window_recipe_from(window.recipe));
  return Json(std::move(object));
}

void window_set_mask_value(GradeWindow& window, std::string_view key, double value) {
  const MaskParam* row = mask_param_spec(key);
  if (row == nullptr) return;
  window.values[std::string(row->key)] = std::clamp(value, row->min, row->max);
  window.values = mask_values_changed(window.values);
}

bool window_shape_is_usable(const GradeWindow& window) {
  const std::string& shape = window.mask.shape;
  if (shape == "polygon") return window.mask.points && window.mask.points->size() >= 3;
  return shape == "star" || shape == "heart" || shape == "linear" || shape == "mirror" || shape == "circle" ||
         shape == "ellipse" || shape == "rectangle";
}

bool window_is_effective(const GradeWindow& window) {
  return window.on && window_shape_is_usable(window) && recipe_has_visible_edits(window_recipe_from(window.recipe));
}

std::vector<GradeWindow> recipe_windows(const Json& recipe) {
  std::vector<GradeWindow> windows;
  const Json* list = recipe.find("windows");
  if (list == nullptr || !list->is_array()) return windows;
  for (const Json& element : list->as_array()) {
    std::optional<GradeWindow> window = window_from_json(element);
    if (!window) continue;
    if (windows.size() == grade_window_limit) break;
    if (std::ranges::any_of(windows, [&](const GradeWindow& taken) { return taken.id == window->id; })) continue;
    windows.push_back(std::move(*window));
  }
  return windows;
}

void recipe_set_windows(Json& recipe, const std::vector<GradeWindow>& windows) {
  if (!recipe.is_object()) recipe = Json(JsonObject{});
  if (windows.empty()) {
    recipe.as_object().erase("windows");
    return;
  }
  JsonArray list;
  for (std::size_t i = 0; i < windows.size() && i < grade_window_limit; ++i) list.push_back(window_to_json(windows[i]));
  recipe.as_object().insert_or_assign("windows", Json(std::move(list)));
}

std::optional<GradeWindow> recipe_window_by_id(const Json& recipe, std::string_view id) {
  for (GradeWindow& window : recipe_windows(recipe)) {
    if (window.id == id) return std::move(window);
  }
  return std::nullopt;
}

std::vector<GradeWindow> recipe_active_windows(const Json& recipe) {
  std::vector<RecipeGroup> off = recipe_off_groups(recipe);
  if (std::ranges::find(off, RecipeGroup::Windows) != off.end()) return {};
  std::vector<GradeWindow> active;
  for (GradeWindow& window : recipe_windows(recipe)) {
    if (window_is_effective(window)) active.push_back(std::move(window));
  }
  return active;
}

Json recipe_or_window_recipe(const Json& recipe, const std::optional<std::string>& window_id) {
  if (window_id) {
    if (std::optional<GradeWindow> window = recipe_window_by_id(recipe, *window_id)) return window->recipe;
  }
  return recipe;
}

std::string_view window_shape_label(std::string_view shape) {
  const ShapeLabels* row = labels_of(shape);
  return row != nullptr ? row->label : "Shape";
}

std::string_view window_shape_menu_label(std::string_view shape) {
  const ShapeLabels* row = labels_of(shape);
  return row != nullptr ? row->menu_label : "Shape";
}

}  // namespace fotarium::core::video
