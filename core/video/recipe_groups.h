// The photo recipe's adjustment groups as grade windows use them: which keys each group
// owns, switching a group off and on, resetting it, and pasting groups from one recipe
// onto another. A window's own recipe is a fresh recipe holding only the window groups
// pasted from what was stored.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/recipe.h"

namespace fotarium::core::video {

// The group's keys: its sliders in table order, then its one other key.
std::vector<std::string_view> recipe_group_keys(RecipeGroup group);
// Adds the group's name to "off" (off) or takes it out; "off" goes when it empties.
void recipe_set_group_off(Recipe& recipe, RecipeGroup group, bool off);
// The group back at its defaults and switched on.
void recipe_reset_group(Recipe& recipe, RecipeGroup group);
// The target (a fresh recipe when none) with each listed group reset and given the
// source's keys of that group and its on or off state; with `geometry`, the source's
// crop, rotation and flips too.
Recipe recipe_paste_groups(const std::optional<Recipe>& target, const Json& source, std::span<const RecipeGroup> groups,
                           bool geometry);

// The groups a grade window's recipe may hold, in order.
inline constexpr std::array<RecipeGroup, 9> window_groups = {
    RecipeGroup::Light,  RecipeGroup::Color,      RecipeGroup::WhiteBalance,
    RecipeGroup::Curves, RecipeGroup::Mixer,      RecipeGroup::Dehaze,
    RecipeGroup::Definition, RecipeGroup::Sharpen, RecipeGroup::Look,
};

}  // namespace fotarium::core::video
