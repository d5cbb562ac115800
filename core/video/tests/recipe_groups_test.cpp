#include "core/video/recipe_groups.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

TEST(RecipeGroupKeys, SlidersThenTheOtherKey) {
  EXPECT_EQ(recipe_group_keys(RecipeGroup::Sharpen),
            (std::vector<std::string_view>{"sharpness", "sharpenEdges", "sharpenFalloff"}));
  EXPECT_EQ(recipe_group_keys(RecipeGroup::BlackWhite),
            (std::vector<std::string_view>{"bwIntensity", "bwNeutrals", "bwTone", "bwGrain", "grayscale"}));
  EXPECT_EQ(recipe_group_keys(RecipeGroup::Look), (std::vector<std::string_view>{"look"}));
}

TEST(RecipeSetGroupOff, RewritesOffAndDropsItWhenEmpty) {
  Json recipe = *parse_json(R"({"off":["light",5,"Light","sharpen"]})");
  recipe_set_group_off(recipe, RecipeGroup::Windows, true);
  EXPECT_EQ(json_compact_text(*recipe.find("off")), R"(["light","sharpen","windows"])");
  recipe_set_group_off(recipe, RecipeGroup::Light, false);
  recipe_set_group_off(recipe, RecipeGroup::Sharpen, false);
  recipe_set_group_off(recipe, RecipeGroup::Windows, false);
  EXPECT_FALSE(recipe.find("off"));
  EXPECT_TRUE(recipe.find("version"));  // normalised on the way
}

TEST(RecipePasteGroups, TakesOnlyTheListedGroupsAndTheirSwitches) {
  Json source = *parse_json(R"({"exposure":1,"vignette":30,"mixer":{"red":[2,0,0]},"off":["mixer"],"crop":{"x":1},"rotation":90})");
  Json target = *parse_json(R"({"exposure":-1,"contrast":12,"vignette":5,"later":true})");
  std::array<RecipeGroup, 2> groups = {RecipeGroup::Light, RecipeGroup::Mixer};
  Recipe pasted = recipe_paste_groups(target, source, groups, false);
  EXPECT_EQ(json_compact_text(*pasted.find("exposure")), "1");
  EXPECT_EQ(json_compact_text(*pasted.find("contrast")), "0.0");  // light was reset first
  EXPECT_EQ(json_compact_text(*pasted.find("vignette")), "5");    // not pasted
  EXPECT_TRUE(pasted.find("later"));
  EXPECT_EQ(json_compact_text(*pasted.find("off")), R"(["mixer"])");
  EXPECT_TRUE(pasted.find("crop")->is_null());
  Recipe with_geometry = recipe_paste_groups(std::nullopt, source, groups, true);
  EXPECT_EQ(json_compact_text(*with_geometry.find("crop")), R"({"x":1})");
  EXPECT_EQ(json_compact_text(*with_geometry.find("rotation")), "90");
  EXPECT_EQ(json_compact_text(*with_geometry.find("flipX")), "false");
}

}  // namespace
}  // namespace fotarium::core::video
