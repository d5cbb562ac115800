#include "core/video/keying.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

std::string text_of(const std::optional<Json>& value) { return value ? json_compact_text(*value) : "none"; }

TEST(ToggleParamKey, KeysAndUnkeysAPositionAsOnePoint) {
  ParamMap params;
  params["x"] = Keyframed{0.25, {}};
  toggle_param_key(params, "x", 2);
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params["x"].keys, (std::vector<Keyframe>{{2, 0.25, Interpolation::Smooth, {}}}));
  EXPECT_EQ(params["y"].keys, (std::vector<Keyframe>{{2, 0, Interpolation::Smooth, {}}}));
  // Within 0.008 s the keys go again, each track keeping the value it had there.
  toggle_param_key(params, "y", 2.005);
  EXPECT_EQ(params["x"], (Keyframed{0.25, {}}));
  EXPECT_EQ(params["y"], (Keyframed{0, {}}));
  // A parameter without a group is keyed alone; an unknown name changes nothing.
  toggle_param_key(params, "volume", 1);
  EXPECT_EQ(params["volume"].keys.size(), 1u);
  EXPECT_EQ(params["volume"].constant, 1);
  ParamMap before = params;
  toggle_param_key(params, "blur", 1);
  EXPECT_EQ(params, before);
}

TEST(ToggleParamKey, RemovingFromOneHalfCreatesTheOtherAtItsDefault) {
  ParamMap params;
  params["mask.x"] = Keyframed{0.1, {{1, 0.1, Interpolation::Linear, {}}, {3, 0.5, Interpolation::Linear, {}}}};
  toggle_param_key(params, "mask.x", 1);
  EXPECT_EQ(params["mask.x"].keys.size(), 1u);
  EXPECT_EQ(params["mask.y"], (Keyframed{0, {}}));
}

TEST(ToggleGradeKey, MovesTheValueBetweenTheGradeAndItsTrack) {
  std::optional<Json> grade = *parse_json(R"({"recipe":{"exposure":1.2,"version":1},"look":"x"})");
  ParamMap params;
  toggle_grade_key(grade, params, "exposure", 4, 1.2);
  EXPECT_EQ(params["grade.exposure"].keys, (std::vector<Keyframe>{{4, 1.2, Interpolation::Smooth, {}}}));
  // A recipe left with nothing but its version goes.
  EXPECT_EQ(text_of(grade), R"({"look":"x"})");
  // Another time adds a key holding the value there; the grade stays.
  toggle_grade_key(grade, params, "exposure", 6, 0);
  EXPECT_EQ(params["grade.exposure"].keys.size(), 2u);
  toggle_grade_key(grade, params, "exposure", 6.004, 0);
  toggle_grade_key(grade, params, "exposure", 4.003, 0);
  EXPECT_FALSE(params.contains("grade.exposure"));
  EXPECT_EQ(text_of(grade), R"({"look":"x","recipe":{"exposure":1.2}})");
}

TEST(ToggleGradeKey, ANeutralAdjustmentLeavesNoGradeBehind) {
  std::optional<Json> grade;
  ParamMap params;
  toggle_grade_key(grade, params, "bwIntensity", 0, 40);
  EXPECT_EQ(text_of(grade), "none");  // B&W intensity 100 is its neutral value
  EXPECT_EQ(params["grade.bwIntensity"].keys[0].value, 40);
  toggle_grade_key(grade, params, "bwIntensity", 0, 0);
  EXPECT_EQ(text_of(grade), R"({"recipe":{"bwIntensity":40}})");
}

TEST(ParamLookups, DefaultsCountAsUnset) {
  ParamMap params;
  params["scale"] = Keyframed{1.00000005, {}};
  params["opacity"] = Keyframed{0.5, {}};
  params["x"] = Keyframed{0, {{0, 0, Interpolation::Linear, {}}, {2, 1, Interpolation::Linear, {}}}};
  params["blur"] = Keyframed{0, {}};
  auto keyed = keyed_param_lookup(params, 1);
  EXPECT_FALSE(keyed("scale"));
  EXPECT_FALSE(keyed("rotation"));
  EXPECT_EQ(keyed("opacity"), 0.5);
  EXPECT_EQ(keyed("x"), 0.5);
  EXPECT_EQ(keyed("blur"), 0);

  ValueMap values = {{"mask.width", 0.5}, {"mask.x", 0.2}, {"other", 0}};
  auto lookup = static_value_lookup(values);
  EXPECT_EQ(lookup("mask.width"), std::pair(false, 0.5));
  EXPECT_EQ(lookup("mask.x"), std::pair(true, 0.2));
  EXPECT_EQ(lookup("other"), std::pair(true, 0.0));
  EXPECT_EQ(lookup("mask.y"), std::pair(false, 0.0));
}

}  // namespace
}  // namespace fotarium::core::video
