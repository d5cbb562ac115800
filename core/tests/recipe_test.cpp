#include "core/recipe.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/persist/json.h"
#include "core/tests/json_fixtures.h"

namespace fotarium::core {
namespace {

TEST(RecipeNew, HoldsTwelveKeysInByteOrder) {
  EXPECT_EQ(json_to_compact_text(recipe_new()),
            R"({"contrast":0.0,"crop":null,"exposure":0.0,"flipX":false,"flipY":false,"grayscale":false,)"
            R"("rotation":0,"saturation":0.0,"sharpness":0.0,"tint":0.0,"version":1,"warmth":0.0})");
  EXPECT_FALSE(recipe_has_visible_edits(recipe_new()));
}

TEST(RecipeWithDefaults, LaysTheGivenKeysOverTheFreshRecipe) {
  for (const char* not_an_object : {"null", "[1,2]", "7", "\"x\""}) {
    EXPECT_EQ(recipe_with_defaults(parsed(not_an_object)), recipe_new()) << not_an_object;
  }
  Recipe normalised = recipe_with_defaults(parsed(R"({"exposure":1,"futureKey":{"a":[1]},"version":2})"));
  Recipe expected = recipe_new();
  expected.as_object().insert_or_assign("exposure", Json(1));  // kept as stored, an integer
  expected.as_object().insert_or_assign("futureKey", parsed(R"({"a":[1]})"));
  expected.as_object().insert_or_assign("version", Json(2));
  EXPECT_EQ(normalised, expected);
}

TEST(RecipeNumber, FallsBackToTheSlidersDefault) {
  struct Case {
    const char* recipe;
    const char* key;
    double value;
  };
  const Case cases[] = {
      {R"({"exposure":"1"})", "exposure", 0},
      {R"({"exposure":5})", "exposure", 5},  // not clamped on reading
      {R"({"exposure":-0.25})", "exposure", -0.25},
      {R"({})", "bwIntensity", 100},
      {R"({"bwIntensity":null})", "bwIntensity", 100},
      {R"({})", "vignetteRadius", 50},
      {R"({})", "rotation", 0},
      {R"({"other":7})", "other", 7},
      {R"([1])", "contrast", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(recipe_number(parsed(c.recipe), c.key), c.value) << c.recipe << " " << c.key;

  Recipe infinite(JsonObject{{"vignetteRadius", Json(std::numeric_limits<double>::infinity())}});
  EXPECT_EQ(recipe_number(infinite, "vignetteRadius"), 50);
}

TEST(RecipeTables, SlidersAndGroupsAsTheEditorNamesThem) {
  EXPECT_EQ(recipe_params.front().key, "light");
  EXPECT_EQ(recipe_params.back().key, "vignetteSoftness");
  ASSERT_TRUE(recipe_param_spec("sharpness"));
  EXPECT_EQ(recipe_param_spec("sharpness")->group, RecipeGroup::Sharpen);
  EXPECT_EQ(recipe_param_spec("exposure")->step, 0.05);
  EXPECT_FALSE(recipe_param_spec("Exposure"));
  for (RecipeGroup group : recipe_groups) EXPECT_EQ(recipe_group_from_name(recipe_group_name(group)), group);
  EXPECT_EQ(recipe_group_name(RecipeGroup::SelectiveColor), "selectiveColor");
  EXPECT_FALSE(recipe_group_from_name("Light"));
}

TEST(CurveChannelPoints, KeepsOnlyRisingValidPoints) {
  const std::vector<std::pair<double, double>> identity = {{0, 0}, {1, 1}};
  struct Case {
    const char* curves;
    std::vector<std::pair<double, double>> points;
  };
  const Case cases[] = {
      {R"(null)", identity},
      {R"({"rgb":[{"x":0,"y":0.1}]})", identity},
      {R"({"rgb":[{"x":0.5,"y":0.4},{"x":0.5,"y":0.6}]})", identity},
      {R"({"rgb":[5,{"x":0,"y":0},{"x":1,"y":0.9}]})", {{0, 0}, {1, 0.9}}},
      {R"({"rgb":[{"x":0,"y":0},{"x":"1","y":1},{"x":0.7,"y":2}]})", {{0, 0}, {0.7, 2}}},
      {R"({"rgb":{"x":0}})", identity},
      {R"({"red":[{"x":0,"y":0},{"x":1,"y":1}]})", identity},
  };
  for (const Case& c : cases) EXPECT_EQ(curve_channel_points(parsed(c.curves), "rgb"), c.points) << c.curves;
}

TEST(LevelsChannel, ReadsEachNumberOrItsDefault) {
  EXPECT_EQ(levels_channel(parsed(R"({"rgb":{"white":0.8}})"), "rgb"), (LevelsChannel{0, 1, 0.8, 0, 1}));
  EXPECT_EQ(levels_channel(parsed(R"({"rgb":{"gamma":"2","black":0.1}})"), "rgb"),
            (LevelsChannel{0.1, 1, 1, 0, 1}));
  EXPECT_EQ(levels_channel(parsed(R"({"rgb":[0.1]})"), "rgb"), LevelsChannel{});
  EXPECT_EQ(levels_channel(Json(), "red"), LevelsChannel{});
}

TEST(MixerFromJson, ClampsRowsAndFallsBackToIdentityRows) {
  EXPECT_FALSE(mixer_from_json(nullptr));
  Json not_object = parsed("[1]");
  EXPECT_FALSE(mixer_from_json(&not_object));

  Json mixer = parsed(R"({"red":[1.5,3,-4],"green":[1,0],"blue":[1,0,0,0],"preserveLuminosity":1})");
  std::optional<RgbMixer> read = mixer_from_json(&mixer);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rows[0], (std::array<double, 3>{1.5, 2, -2}));
  EXPECT_EQ(read->rows[1], (std::array<double, 3>{0, 1, 0}));
  EXPECT_EQ(read->rows[2], (std::array<double, 3>{0, 0, 1}));
  EXPECT_TRUE(read->preserve_luminosity);
  EXPECT_FALSE(read->monochrome);
}

TEST(RecipeHasGeometry, CropTurnsAndFlips) {
  struct Case {
    const char* recipe;
    bool geometry;
  };
  const Case cases[] = {
      {R"({})", false},
      {R"({"crop":null})", false},
      {R"({"crop":{}})", true},
      {R"({"crop":0})", true},
      {R"({"rotation":360})", false},
      {R"({"rotation":-720})", false},
      {R"({"rotation":90.7})", true},
      {R"({"rotation":0.9})", false},
      {R"({"rotation":-90})", true},
      {R"({"rotation":1e300})", true},  // saturates to the largest 64-bit value, not a whole turn
      {R"({"rotation":"90"})", false},
      {R"({"flipX":true})", true},
      {R"({"flipY":true})", true},
      {R"({"flipX":1})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(recipe_has_geometry(parsed(c.recipe)), c.geometry) << c.recipe;
}

TEST(RecipeGroupIsEdited, EachGroupByItsOwnRule) {
  struct Case {
    const char* recipe;
    RecipeGroup group;
    bool edited;
  };
  const Case cases[] = {
      {R"({"contrast":0.0})", RecipeGroup::Light, false},
      {R"({"contrast":0.0000000001})", RecipeGroup::Light, false},
      {R"({"contrast":0.00001})", RecipeGroup::Light, true},
      {R"({"vignetteRadius":50})", RecipeGroup::Vignette, false},
      {R"({"vignetteRadius":0})", RecipeGroup::Vignette, true},
      {R"({"sharpness":10})", RecipeGroup::Sharpen, true},
      {R"({"bwTone":30})", RecipeGroup::BlackWhite, false},
      {R"({"grayscale":true})", RecipeGroup::BlackWhite, true},
      {R"({"redEye":true})", RecipeGroup::RedEye, true},
      {R"({"redEye":1})", RecipeGroup::RedEye, false},
      {R"({"look":{}})", RecipeGroup::Look, true},
      {R"({"look":null})", RecipeGroup::Look, false},
      {R"({"curves":{"rgb":[{"x":0,"y":0},{"x":1,"y":1}]}})", RecipeGroup::Curves, false},
      {R"({"curves":{"blue":[{"x":0,"y":0.1},{"x":1,"y":1}]}})", RecipeGroup::Curves, true},
      {R"({"curves":{"rgb":[{"x":0,"y":0.1}]}})", RecipeGroup::Curves, false},
      {R"({"levels":{"rgb":{"black":0,"gamma":1}}})", RecipeGroup::Levels, false},
      {R"({"levels":{"green":{"outputWhite":0.9}}})", RecipeGroup::Levels, true},
      {R"({"levels":{"other":{"gamma":2}}})", RecipeGroup::Levels, false},
      {R"({"mixer":{}})", RecipeGroup::Mixer, false},
      {R"({"mixer":{"preserveLuminosity":false}})", RecipeGroup::Mixer, true},
      {R"({"mixer":{"monochrome":true}})", RecipeGroup::Mixer, true},
      {R"({"mixer":{"red":[1,0,0.5]}})", RecipeGroup::Mixer, true},
      {R"({"mixer":{"red":[1,0,0.5,0]}})", RecipeGroup::Mixer, false},
      {R"({"selectiveColor":{"blue":3}})", RecipeGroup::SelectiveColor, false},
      {R"({"selectiveColor":{"blue":{"hue":0,"saturation":"5"}}})", RecipeGroup::SelectiveColor, false},
      {R"({"selectiveColor":{"notABand":{"luminance":-5}}})", RecipeGroup::SelectiveColor, true},
      {R"({"windows":[]})", RecipeGroup::Windows, false},
      {R"({"windows":[{"id":"","mask":{"shape":"circle"}},{"id":"a","mask":{}}]})", RecipeGroup::Windows, false},
      {R"({"windows":[7,{"id":"a","mask":{"shape":"spiral"}}]})", RecipeGroup::Windows, true},
      {R"([{"contrast":40}])", RecipeGroup::Light, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recipe_group_is_edited(parsed(c.recipe), c.group), c.edited)
        << c.recipe << " " << recipe_group_name(c.group);
  }
}

TEST(RecipeOffGroups, NamesOfGroupsOnlyInStoredOrder) {
  EXPECT_EQ(recipe_off_groups(parsed(R"({"off":["light",5,"Light","sharpen","light"]})")),
            (std::vector<RecipeGroup>{RecipeGroup::Light, RecipeGroup::Sharpen, RecipeGroup::Light}));
  EXPECT_TRUE(recipe_off_groups(parsed(R"({"off":"light"})")).empty());
}

TEST(RecipeHasVisibleEdits, SwitchedOffGroupsDoNotCountButGeometryDoes) {
  struct Case {
    const char* recipe;
    bool visible;
  };
  const Case cases[] = {
      {R"({"contrast":50,"off":["light"]})", false},
      {R"({"contrast":50})", true},
      {R"({"contrast":50,"off":["light"],"crop":{}})", true},
      {R"({"contrast":50,"off":["color"]})", true},
      {R"({"contrast":50,"saturation":10,"off":["light"]})", true},
      {R"({"bwTone":30})", false},
      {R"({"version":2,"futureKey":true})", false},
      {R"({"look":{"id":"builtin:x"},"off":["look"]})", false},
      {R"({"rotation":270})", true},
      {R"(null)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(recipe_has_visible_edits(parsed(c.recipe)), c.visible) << c.recipe;
}

}  // namespace
}  // namespace fotarium::core

namespace fotarium::core {
namespace {

TEST(SetMixerRow, ReplacesOneRowWithinItsRange) {
  struct Case {
    std::size_t row;
    double red, green, blue;
    std::size_t written;
    std::array<double, 3> stored;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {0, 0.5, 0.25, 0, 0, {0.5, 0.25, 0}},
      {1, 3.5, -3.5, 1, 1, {2, -2, 1}},
      {5, 0.1, 0.2, 0.3, 2, {0.1, 0.2, 0.3}},
      {0, nan, 0, 0, 0, {1, 0, 0}},
      {1, 0, std::numeric_limits<double>::infinity(), 0, 1, {0, 1, 0}},
      {9, 0, 0, -nan, 2, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    RgbMixer start;
    start.rows = {{{0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}}};
    RgbMixer mixer = set_mixer_row(start, c.row, c.red, c.green, c.blue);
    for (std::size_t row = 0; row < 3; ++row) {
      std::array<double, 3> expected = row == c.written ? c.stored : start.rows[row];
      EXPECT_EQ(mixer.rows[row], expected) << "row " << c.row << " checked " << row;
    }
    EXPECT_EQ(mixer.preserve_luminosity, start.preserve_luminosity);
  }
}

}  // namespace
}  // namespace fotarium::core

namespace fotarium::core {
namespace {

Recipe recipe_of(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? *parsed : Json();
}

TEST(RecipeGroupsForPasting, EditedGroupsAndTheirSummaryLines) {
  Recipe recipe = recipe_of(R"({"exposure": 0.5, "contrast": 10, "shadows": -5, "highlights": 3, "light": 2,
                                "warmth": 4, "curves": {"rgb": [{"x": 0, "y": 0.1}, {"x": 1, "y": 1}]},
                                "grayscale": true, "rotation": 90})");
  std::vector<RecipeGroup> edited = recipe_edited_groups(recipe);
  EXPECT_EQ(edited, (std::vector<RecipeGroup>{RecipeGroup::Light, RecipeGroup::BlackWhite,
                                              RecipeGroup::WhiteBalance, RecipeGroup::Curves}));
  EXPECT_EQ(recipe_group_summary(recipe, RecipeGroup::Light, 3), "Light · Exposure · Highlights · 2 more");
  EXPECT_EQ(recipe_group_summary(recipe, RecipeGroup::Light, 5), "Light · Exposure · Highlights · Shadows · Contrast");
  EXPECT_EQ(recipe_group_summary(recipe, RecipeGroup::WhiteBalance, 3), "Warmth");
  EXPECT_EQ(recipe_group_summary(recipe, RecipeGroup::Curves, 3), "Curves");
  EXPECT_EQ(recipe_group_summary(recipe, RecipeGroup::BlackWhite, 3), "Black & White");
  EXPECT_EQ(recipe_group_summary(recipe, RecipeGroup::Sharpen, 3), "");
  EXPECT_TRUE(recipe_edited_groups(recipe_new()).empty());
  const std::array<std::string_view, 16> labels = {
      "Light", "Colour", "Black & White", "Red-Eye", "White Balance", "Curves", "Levels", "RGB Mixer",
      "Definition", "Dehaze", "Selective Colour", "Noise Reduction", "Sharpen", "Vignette", "Look", "Windows"};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(recipe_group_label(recipe_groups[i]), labels[i]);
}

TEST(RecipeGroupsForPasting, TakingAGroupCopiesItsKeysAndSwitchAndNothingElse) {
  Recipe source = recipe_of(R"({"exposure": 0.5, "warmth": 9, "off": ["light"], "crop": {"x": 0.1},
                                "rotation": 90, "flipX": true})");
  Recipe target = recipe_of(R"({"contrast": 20, "warmth": -3, "off": ["color", "light"], "flipY": true,
                                "custom": 1})");
  recipe_take_group(target, source, RecipeGroup::Light);
  // The source's Light: exposure set, contrast back to its default (missing), switched off.
  EXPECT_EQ(target.find("exposure")->as_double(), 0.5);
  EXPECT_EQ(target.find("contrast"), nullptr);
  EXPECT_EQ(target.find("warmth")->as_double(), -3);
  EXPECT_EQ(json_to_compact_text(*target.find("off")), R"(["color","light"])");
  EXPECT_EQ(target.find("custom")->as_double(), 1);
  EXPECT_FALSE(recipe_has_geometry(recipe_of(R"({"rotation": 0})")));
  recipe_take_group(target, recipe_new(), RecipeGroup::Color);
  EXPECT_EQ(json_to_compact_text(*target.find("off")), R"(["light"])");
  // Geometry alone: crop, rotation and flips as the source has them.
  recipe_take_geometry(target, source);
  EXPECT_EQ(target.find("rotation")->as_double(), 90);
  EXPECT_TRUE(target.find("flipX")->as_bool());
  EXPECT_EQ(target.find("flipY"), nullptr);
  EXPECT_NE(target.find("crop"), nullptr);
}

}  // namespace
}  // namespace fotarium::core
