#include "core/video/grade.h"

#include <cmath>
#include <string>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

const std::array<GradeParam, 14> grade_params = {{
    {"light", "Light", 0, -100, 100, 1},
    {"exposure", "Exposure", 0, -3, 3, 1},
    {"contrast", "Contrast", 0, -100, 100, 1},
    {"brightness", "Brightness", 0, -100, 100, 0},
    {"highlights", "Highlights", 0, -100, 100, 0},
    {"shadows", "Shadows", 0, -100, 100, 0},
    {"blackPoint", "Black Point", 0, -100, 100, 0},
    {"color", "Colour", 0, -100, 100, 1},
    {"saturation", "Saturation", 0, -100, 100, 1},
    {"vibrance", "Vibrance", 0, -100, 100, 1},
    {"warmth", "Warmth", 0, -100, 100, 1},
    {"tint", "Tint", 0, -100, 100, 1},
    {"vignette", "Vignette", 0, -100, 100, 0},
    {"bwIntensity", "B&W Intensity", 100, 0, 100, 0},
}};

namespace {

JsonObject grade_object(const std::optional<Json>& grade) {
  return grade && grade->is_object() ? grade->as_object() : JsonObject{};
}

std::optional<Json> grade_put_recipe(JsonObject grade, JsonObject recipe) {
  bool holds_more_than_version = false;
  for (const auto& [key, value] : recipe) {
    if (key != "version") holds_more_than_version = true;
  }
  if (holds_more_than_version) {
    Json value(std::move(recipe));
    grade["recipe"] = std::move(value);
  } else {
    grade.erase("recipe");
  }
  if (grade.empty()) return std::nullopt;
  return std::optional<Json>(std::in_place, std::move(grade));
}

}  // namespace

const GradeParam* grade_param_spec(std::string_view name) {
  for (const GradeParam& param : grade_params) {
    if (param.name == name) return &param;
  }
  return nullptr;
}

std::optional<Json> grade_set(const std::optional<Json>& grade, const Json& recipe) {
  return grade_put_recipe(grade_object(grade), recipe.is_object() ? recipe.as_object() : JsonObject{});
}

std::optional<Json> grade_set_adjustment(const std::optional<Json>& grade, std::string_view name, double value) {
  JsonObject object = grade_object(grade);
  const Json* stored = json_member(object, "recipe");
  JsonObject recipe = stored != nullptr && stored->is_object() ? stored->as_object() : JsonObject{};
  const GradeParam* param = grade_param_spec(name);
  double neutral = param != nullptr ? param->neutral : 0.0;
  if (std::abs(value - neutral) < 1e-9) {
    recipe.erase(std::string(name));
  } else {
    recipe.insert_or_assign(std::string(name), json_number(value));
  }
  return grade_put_recipe(std::move(object), std::move(recipe));
}

}  // namespace fotarium::core::video
