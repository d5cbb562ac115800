#include "core/video/recipe_groups.h"

#include <algorithm>
#include <string>

namespace fotarium::core::video {

namespace {

// The key of each group that is no slider.
std::optional<std::string_view> group_extra_key(RecipeGroup group) {
  switch (group) {
    case RecipeGroup::BlackWhite: return "grayscale";
    case RecipeGroup::RedEye: return "redEye";
    case RecipeGroup::Curves: return "curves";
    case RecipeGroup::Levels: return "levels";
    case RecipeGroup::Mixer: return "mixer";
    case RecipeGroup::SelectiveColor: return "selectiveColor";
    case RecipeGroup::Look: return "look";
    case RecipeGroup::Windows: return "windows";
    default: return std::nullopt;
  }
}

void normalise(Recipe& recipe) { recipe = recipe_with_defaults(recipe); }

}  // namespace

std::vector<std::string_view> recipe_group_keys(RecipeGroup group) {
  std::vector<std::string_view> keys;
  for (const RecipeParam& param : recipe_params) {
    if (param.group == group) keys.push_back(param.key);
  }
  if (std::optional<std::string_view> extra = group_extra_key(group)) keys.push_back(*extra);
  return keys;
}

void recipe_set_group_off(Recipe& recipe, RecipeGroup group, bool off) {
  std::vector<RecipeGroup> list = recipe_off_groups(recipe);
  std::erase(list, group);
  if (off) list.push_back(group);
  normalise(recipe);
  JsonObject& keys = recipe.as_object();
  if (list.empty()) {
    keys.erase("off");
    return;
  }
  JsonArray names;
  for (RecipeGroup each : list) names.emplace_back(recipe_group_name(each));
  keys.insert_or_assign("off", Json(std::move(names)));
}

void recipe_reset_group(Recipe& recipe, RecipeGroup group) {
  normalise(recipe);
  for (std::string_view key : recipe_group_keys(group)) recipe.as_object().erase(std::string(key));
  normalise(recipe);
  recipe_set_group_off(recipe, group, false);
}

Recipe recipe_paste_groups(const std::optional<Recipe>& target, const Json& source, std::span<const RecipeGroup> groups,
                           bool geometry) {
  Recipe work = target ? recipe_with_defaults(*target) : recipe_new();
  bool source_has_keys = source.is_object() && !source.as_object().empty();
  std::vector<RecipeGroup> source_off = recipe_off_groups(source);
  for (RecipeGroup group : groups) {
    recipe_reset_group(work, group);
    if (source_has_keys) {
      for (std::string_view key : recipe_group_keys(group)) {
        if (const Json* value = source.find(key)) work.as_object().insert_or_assign(std::string(key), *value);
      }
    }
    recipe_set_group_off(work, group, std::ranges::find(source_off, group) != source_off.end());
  }
  if (geometry) {
    JsonObject& keys = work.as_object();
    const Json* crop = source.find("crop");
    const Json* rotation = source.find("rotation");
    const Json* flip_x = source.find("flipX");
    const Json* flip_y = source.find("flipY");
    keys.insert_or_assign("crop", crop != nullptr ? *crop : Json(nullptr));
    keys.insert_or_assign("rotation", rotation != nullptr ? *rotation : Json(0));
    keys.insert_or_assign("flipX", flip_x != nullptr ? *flip_x : Json(false));
    keys.insert_or_assign("flipY", flip_y != nullptr ? *flip_y : Json(false));
  }
  return work;
}

}  // namespace fotarium::core::video
