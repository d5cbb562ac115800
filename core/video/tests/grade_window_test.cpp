#include "core/video/grade_window.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

GradeWindow read(const std::string& text) {
  std::optional<GradeWindow> window = window_from_json(*parse_json(text));
  EXPECT_TRUE(window) << text;
  return window.value_or(GradeWindow{});
}

std::string text_of(const Json& value) { return json_compact_text(value); }

// A window object with the given members besides id and mask.
std::string window_text(const std::string& id, const std::string& more = "", const std::string& shape = "ellipse") {
  return R"({"id":")" + id + R"(","mask":{"shape":")" + shape + R"("})" + (more.empty() ? "" : "," + more) + "}";
}

// The fresh recipe, as every window's recipe starts.
const char* fresh_recipe =
    R"({"contrast":0.0,"crop":null,"exposure":0.0,"flipX":false,"flipY":false,"grayscale":false,"rotation":0,)"
    R"("saturation":0.0,"sharpness":0.0,"tint":0.0,"version":1,"warmth":0.0})";

TEST(GradeWindowJson, RefusesWindowsWithoutTheirIdentity) {
  for (const char* text : {R"({"mask":{"shape":"circle"}})", R"({"id":"","mask":{"shape":"circle"}})",
                           R"({"id":7,"mask":{"shape":"circle"}})", R"({"id":"w"})", R"({"id":"w","mask":{}})",
                           R"({"id":"w","mask":{"shape":3}})", R"({"id":"w","mask":"circle"})", "[]"}) {
    EXPECT_FALSE(window_from_json(*parse_json(text))) << text;
  }
}

TEST(GradeWindowJson, ValuesAreClampedAndDefaultsDropped) {
  GradeWindow window =
      read(window_text("w", R"("values":{"x":2,"softIn":-1,"width":0.5,"y":"0.2","spin":4,"mask.x":0.3,"rotation":-4000})"));
  EXPECT_EQ(window.values, (ValueMap{{"mask.rotation", -3600}, {"mask.x", 1}}));
  EXPECT_EQ(text_of(window_to_json(window)).find(R"("values":{"rotation":-3600,"x":1})") != std::string::npos, true);
  // Values at their defaults write no "values" key; 0.45 stays 0.45 and 1 an integer.
  EXPECT_EQ(text_of(window_to_json(read(window_text("w", R"("values":{"softIn":0,"softOut":0})")))).find("values"),
            std::string::npos);
  GradeWindow sized = read(window_text("w", R"("values":{"width":0.45,"height":1})"));
  EXPECT_NE(text_of(window_to_json(sized)).find(R"("values":{"height":1,"width":0.45})"), std::string::npos);
}

TEST(GradeWindowJson, NameOnAndRecipeDefaults) {
  GradeWindow plain = read(window_text("w"));
  EXPECT_EQ(plain.name, "Window");
  EXPECT_TRUE(plain.on);
  EXPECT_EQ(read(window_text("w", R"("name":"")")).name, "");
  EXPECT_TRUE(read(window_text("w", R"("on":"no")")).on);
  GradeWindow off = read(window_text("w", R"("on":false)"));
  EXPECT_FALSE(off.on);
  EXPECT_EQ(text_of(window_to_json(plain)),
            std::string(R"({"id":"w","mask":{"shape":"ellipse"},"name":"Window","recipe":)") + fresh_recipe + "}");
  EXPECT_NE(text_of(window_to_json(off)).find(R"("on":false)"), std::string::npos);
}

TEST(GradeWindowJson, TheRecipeKeepsOnlyTheWindowGroups) {
  GradeWindow window = read(window_text(
      "w", R"("recipe":{"exposure":1.5,"vignette":40,"crop":{"x":0.1},"windows":[{"id":"x"}],"off":["light","vignette"],"curves":{"rgb":[]}})"));
  Json recipe = window.recipe;
  EXPECT_EQ(text_of(*recipe.find("exposure")), "1.5");
  EXPECT_FALSE(recipe.find("vignette"));
  EXPECT_TRUE(recipe.find("crop")->is_null());
  EXPECT_FALSE(recipe.find("windows"));
  EXPECT_EQ(text_of(*recipe.find("off")), R"(["light"])");
  EXPECT_TRUE(recipe.find("curves"));
  // Written and read again, the same recipe.
  EXPECT_EQ(read(text_of(window_to_json(window))).recipe, recipe);
}

TEST(GradeWindowJson, KeptKeysSurviveButNeverReplaceWrittenOnes) {
  GradeWindow window = read(window_text("w", R"("later":"kept","name":"Sky")"));
  window.kept.emplace("name", "stale");
  std::string written = text_of(window_to_json(window));
  EXPECT_NE(written.find(R"("later":"kept")"), std::string::npos);
  EXPECT_NE(written.find(R"("name":"Sky")"), std::string::npos);
  // A round trip of what was written gives the same text.
  EXPECT_EQ(text_of(window_to_json(read(written))), written);
}

TEST(RecipeWindows, AtMostEightAndRepeatedIdsSkipped) {
  auto recipe_with = [](const std::vector<std::string>& ids) {
    std::string text = R"({"windows":[)";
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? "," : "") + window_text(ids[i]);
    return *parse_json(text + "]}");
  };
  std::vector<GradeWindow> ten = recipe_windows(recipe_with({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
  ASSERT_EQ(ten.size(), 8u);
  EXPECT_EQ(ten.back().id, "h");
  std::vector<GradeWindow> repeated = recipe_windows(recipe_with({"a", "a", "b", "c", "d", "e", "f", "g", "h", "a"}));
  ASSERT_EQ(repeated.size(), 8u);
  EXPECT_EQ(repeated[1].id, "b");
  EXPECT_TRUE(recipe_windows(Json(3)).empty());
  EXPECT_TRUE(recipe_windows(*parse_json(R"({"windows":{}})")).empty());

  Json target(3);
  std::vector<GradeWindow> nine(ten.begin(), ten.end());
  nine.push_back(read(window_text("z")));
  recipe_set_windows(target, nine);
  EXPECT_EQ(target.find("windows")->as_array().size(), 8u);
  recipe_set_windows(target, {});
  EXPECT_EQ(text_of(target), "{}");
}

TEST(WindowEffect, OnlyOnUsableAndEditedWindowsTakeEffect) {
  std::string edited = R"("recipe":{"exposure":1})";
  std::string triangle = R"("points":[{"x":0,"y":0},{"x":1,"y":0},{"x":0,"y":1}])";
  Json recipe = *parse_json(R"({"windows":[)" + window_text("a", edited) + "," + window_text("b") + "," +
                            window_text("c", edited + R"(,"on":false)") + "," +
                            window_text("d", edited, "spiral") + "," +
                            R"({"id":"e","mask":{"shape":"polygon",)" + triangle + "}," + edited + "}," +
                            R"({"id":"f","mask":{"shape":"polygon","points":[{"x":0,"y":0},{"x":1,"y":0}]},)" + edited +
                            "}]}");
  std::vector<std::string> active;
  for (const GradeWindow& window : recipe_active_windows(recipe)) active.push_back(window.id);
  EXPECT_EQ(active, (std::vector<std::string>{"a", "e"}));
  recipe.as_object().emplace("off", *parse_json(R"(["windows"])"));
  EXPECT_TRUE(recipe_active_windows(recipe).empty());
  EXPECT_EQ(recipe_window_by_id(recipe, "d")->mask.shape, "spiral");
  EXPECT_EQ(text_of(*recipe_or_window_recipe(recipe, "a").find("exposure")), "1");
  EXPECT_EQ(recipe_or_window_recipe(recipe, "nobody"), recipe);
}

TEST(WindowNew, StartingValuesIdsAndNames) {
  std::vector<GradeWindow> existing = {read(window_text("a", R"("name":"Window 1")")),
                                       read(window_text("b", R"("name":"Window 3")"))};
  GradeWindow ellipse = window_new("ellipse", existing);
  EXPECT_EQ(ellipse.name, "Window 2");
  EXPECT_EQ(ellipse.id.size(), 6u);
  EXPECT_EQ(ellipse.id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(text_of(window_to_json(ellipse)), R"({"id":")" + ellipse.id +
                                                  R"(","mask":{"shape":"ellipse"},"name":"Window 2","recipe":)" +
                                                  fresh_recipe +
                                                  R"(,"values":{"feather":0,"height":0.35,"softOut":0.06,"width":0.45}})");
  existing[1].name = "Window 2";
  EXPECT_EQ(window_new_name(existing), "Window 3");
  EXPECT_EQ(window_new("linear", {}).values,
            (ValueMap{{"mask.feather", 0}, {"mask.softIn", 0.15}, {"mask.softOut", 0.15}}));
  EXPECT_EQ(window_new("polygon", {}).values.at("mask.width"), 1);
}

TEST(WindowSetMaskValue, ClampsDropsDefaultsAndIgnoresUnknownKeys) {
  GradeWindow window = read(window_text("w", R"("values":{"feather":0.2})"));
  window_set_mask_value(window, "mask.rotation", 4000);
  EXPECT_EQ(window.values.at("mask.rotation"), 3600);
  window_set_mask_value(window, "mask.feather", 0.03);
  EXPECT_FALSE(window.values.contains("mask.feather"));
  ValueMap before = window.values;
  window_set_mask_value(window, "x", 0.5);
  EXPECT_EQ(window.values, before);
}

TEST(WindowShapeLabels, PenAndUnknownShapes) {
  EXPECT_EQ(window_shape_label("polygon"), "Pen");
  EXPECT_EQ(window_shape_menu_label("polygon"), "Pen (Draw a Shape)");
  EXPECT_EQ(window_shape_menu_label("linear"), "Linear (Gradient)");
  EXPECT_EQ(window_shape_label("spiral"), "Shape");
  EXPECT_EQ(grade_window_limit_message(), "A grade holds up to 8 windows.");
}

}  // namespace
}  // namespace fotarium::core::video
