#include "core/video/window_actions.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

std::vector<std::string> names_of(const Json& recipe) {
  std::vector<std::string> names;
  for (const GradeWindow& window : recipe_windows(recipe)) names.push_back(window.name);
  return names;
}

Json recipe_with(int count) {
  Json recipe = Json(JsonObject{});
  for (int i = 0; i < count; ++i) windows_apply_action(recipe, {WindowAction::Add{"ellipse"}});
  return recipe;
}

std::string id_of(const Json& recipe, std::size_t index) { return recipe_windows(recipe).at(index).id; }

TEST(WindowActions, AddSwitchesTheWindowsGroupOnAndSelectsTheNewWindow) {
  Json recipe = *parse_json(R"({"off":["windows"]})");
  auto done = windows_apply_action(recipe, {WindowAction::Add{"polygon"}});
  ASSERT_TRUE(done);
  EXPECT_EQ(done->label, "Add Pen Window");
  EXPECT_EQ(done->select, id_of(recipe, 0));
  EXPECT_FALSE(recipe.find("off"));
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Add{"linear"}})->label, "Add Linear Window");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Add{"spiral"}})->label, "Add Shape Window");
}

TEST(WindowActions, EightAtMost) {
  Json recipe = recipe_with(8);
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Add{"circle"}}).error(), "A grade holds up to 8 windows.");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Duplicate{id_of(recipe, 0)}}).error(),
            "A grade holds up to 8 windows.");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Duplicate{"nobody"}}).error(), "");
  EXPECT_EQ(recipe_windows(recipe).size(), 8u);
}

TEST(WindowActions, DuplicatePlacesAMovedCopyRightAfter) {
  Json recipe = recipe_with(2);
  GradeWindow first = recipe_windows(recipe)[0];
  first.values["mask.x"] = 0.2;
  std::vector<GradeWindow> windows = recipe_windows(recipe);
  windows[0] = first;
  recipe_set_windows(recipe, windows);
  auto done = windows_apply_action(recipe, {WindowAction::Duplicate{first.id}});
  ASSERT_TRUE(done);
  EXPECT_EQ(done->label, "Duplicate Window 1");
  EXPECT_FALSE(done->select);
  EXPECT_EQ(names_of(recipe), (std::vector<std::string>{"Window 1", "Window 1 Copy", "Window 2"}));
  GradeWindow copy = recipe_windows(recipe)[1];
  EXPECT_NE(copy.id, first.id);
  EXPECT_DOUBLE_EQ(copy.values.at("mask.x"), 0.24);
  EXPECT_DOUBLE_EQ(copy.values.at("mask.y"), -0.04);
  // Back at the default, a copied position is not stored.
  GradeWindow left = first;
  left.values["mask.x"] = -0.04;
  EXPECT_FALSE(window_duplicate(left, {left}).values.contains("mask.x"));
}

TEST(WindowActions, RenameTrimsCutsAndRefusesNoChange) {
  Json recipe = recipe_with(1);
  std::string id = id_of(recipe, 0);
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Rename{id, "  Sky \t"}})->label, "Rename Window");
  EXPECT_EQ(names_of(recipe), std::vector<std::string>{"Sky"});
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Rename{id, "Sky"}}).error(), "");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Rename{id, " \u3000 "}}).error(), "");
  // Sixty characters, counted as characters: a name of accented letters is not cut
  // inside a letter.
  std::string long_name;
  for (int i = 0; i < 70; ++i) long_name += "\u00e9";
  windows_apply_action(recipe, {WindowAction::Rename{id, long_name}});
  EXPECT_EQ(names_of(recipe)[0], long_name.substr(0, 120));
  // Bytes that are not UTF-8 cannot reach the recipe's JSON.
  windows_apply_action(recipe, {WindowAction::Rename{id, "a\xff"}});
  EXPECT_EQ(names_of(recipe)[0], "a\ufffd");
}

TEST(WindowActions, ShowInvertMoveResetAndDelete) {
  Json recipe = recipe_with(3);
  std::string second = id_of(recipe, 1);
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::SetOn{second, false}})->label, "Hide Window 2");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::SetOn{second, false}})->label, "Hide Window 2");
  EXPECT_FALSE(recipe_windows(recipe)[1].on);
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::SetInvert{second, false}})->label, "Don\u2019t Invert Window 2");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::SetInvert{second, true}})->label, "Invert Window 2");
  EXPECT_TRUE(recipe_windows(recipe)[1].mask.invert);

  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Move{id_of(recipe, 0), true}}).error(), "");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Move{id_of(recipe, 2), false}}).error(), "");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Move{second, true}})->label, "Move Window Up");
  EXPECT_EQ(names_of(recipe), (std::vector<std::string>{"Window 2", "Window 1", "Window 3"}));

  std::vector<GradeWindow> windows = recipe_windows(recipe);
  windows[0].recipe.as_object().insert_or_assign("exposure", 1);
  recipe_set_windows(recipe, windows);
  ValueMap values = recipe_windows(recipe)[0].values;
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Reset{second}})->label, "Reset Window 2");
  GradeWindow reset = recipe_windows(recipe)[0];
  EXPECT_EQ(reset.values, values);
  EXPECT_EQ(reset.name, "Window 2");
  EXPECT_FALSE(window_is_effective(reset));

  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::Delete{"nobody"}}).error(), "");
  for (int i = 0; i < 3; ++i) windows_apply_action(recipe, {WindowAction::Delete{id_of(recipe, 0)}});
  EXPECT_FALSE(recipe.find("windows"));
}

TEST(WindowActions, SwitchingWindowsKeepsThem) {
  Json recipe = recipe_with(2);
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::SwitchWindows{false}})->label, "Switch Windows Off");
  EXPECT_EQ(recipe_windows(recipe).size(), 2u);
  EXPECT_EQ(json_compact_text(*recipe.find("off")), R"(["windows"])");
  EXPECT_EQ(windows_apply_action(recipe, {WindowAction::SwitchWindows{true}})->label, "Switch Windows On");
  EXPECT_FALSE(recipe.find("off"));
}

}  // namespace
}  // namespace fotarium::core::video
