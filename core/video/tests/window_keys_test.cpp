#include "core/video/window_keys.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

Json recipe_of(const std::string& windows) { return *parse_json(R"({"version":1,"windows":[)" + windows + "]}"); }

std::string window(const std::string& id, const std::string& values = "{}") {
  return R"({"id":")" + id + R"(","name":")" + id + R"(","mask":{"shape":"ellipse"},"values":)" + values + "}";
}

Keyframed linear(std::vector<std::pair<double, double>> keys) {
  Keyframed track;
  for (auto [t, v] : keys) track.keys.push_back({t, v, Interpolation::Linear, {}});
  track.constant = track.keys.front().value;
  return track;
}

double value_of(const Json& recipe, const std::string& id, const std::string& key) {
  for (const GradeWindow& w : recipe_windows(recipe)) {
    if (w.id != id) continue;
    auto found = w.values.find(key);
    return found != w.values.end() ? found->second : mask_param_spec(key)->default_value;
  }
  ADD_FAILURE() << "no window " << id;
  return 0;
}

TEST(WindowValueKey, NamesParseAndGroup) {
  EXPECT_EQ(window_value_key("w1", "mask.softOut"), "win.w1.softOut");
  EXPECT_EQ(parse_window_value_key("win.w1.x"), std::pair(std::string("w1"), std::string("mask.x")));
  for (const char* none : {"win.w1.nonsense", "win..x", "win.w1", "x", "win.w1.", "grade.exposure"}) {
    EXPECT_FALSE(parse_window_value_key(none)) << none;
  }
  // An id read from a document may hold dots: its tracks still parse.
  EXPECT_EQ(parse_window_value_key("win.a.b.width"), std::pair(std::string("a.b"), std::string("mask.width")));
  EXPECT_EQ(parse_window_value_key(window_value_key("v1.2", "mask.y"))->first, "v1.2");
  EXPECT_EQ(window_key_group("win.w1.y"), (std::vector<std::string>{"win.w1.x", "win.w1.y"}));
  EXPECT_EQ(window_key_group("win.w1.width"), std::vector<std::string>{"win.w1.width"});
  EXPECT_TRUE(window_key_group("x").empty());
}

TEST(WindowIsKeyed, TellsIdsApartByTheirWholeName) {
  ParamMap params;
  params["win.w12.x"] = linear({{0, 0.1}});
  params["win.w1.y"] = Keyframed{0.2, {}};
  EXPECT_FALSE(window_is_keyed(params, "w1"));
  EXPECT_TRUE(window_is_keyed(params, "w12"));
  params["win.w1.y"] = linear({{0, 0.2}});
  EXPECT_TRUE(window_is_keyed(params, "w1"));
  params.clear();
  params["win.a.b.x"] = linear({{0, 0.1}});
  EXPECT_FALSE(window_is_keyed(params, "a"));
  EXPECT_TRUE(window_is_keyed(params, "a.b"));
}

TEST(WindowsApplyKeysAt, KeyedValuesAtTheTimeClampedToTheirRows) {
  Json recipe = recipe_of(window("w1") + "," + window("w2", R"({"x":0.3})"));
  ParamMap params;
  params["win.w1.x"] = linear({{0, 0.1}, {2, 0.5}});
  params["win.w2.x"] = Keyframed{2, {}};  // clamped to 1
  params["win.gone.x"] = linear({{0, 0.9}});
  params["scale"] = Keyframed{2, {}};
  EXPECT_DOUBLE_EQ(value_of(windows_apply_keys_at(recipe, params, 1), "w1", "mask.x"), 0.3);
  EXPECT_DOUBLE_EQ(value_of(windows_apply_keys_at(recipe, params, 5), "w1", "mask.x"), 0.5);
  EXPECT_EQ(value_of(windows_apply_keys_at(recipe, params, 5), "w2", "mask.x"), 1);
  EXPECT_EQ(windows_apply_keys_at(recipe, {}, 1), recipe);
}

TEST(WindowsFoldKeys, AChangedKeyedValueBecomesAKeyAndTheStoredValueStays) {
  Json stored = recipe_of(window("w1", R"({"x":0.2,"round":0.5})"));
  ParamMap params;
  params["win.w1.x"] = linear({{0, 0.1}, {2, 0.5}});
  params["win.gone.x"] = linear({{0, 0.3}});
  params["win.w1.nonsense"] = linear({{0, 0.3}});
  params["opacity"] = Keyframed{0.5, {}};
  // Unchanged at the playhead: the track keeps its two keys.
  Json seen = windows_apply_keys_at(stored, params, 1);
  Json result = windows_fold_keys(seen, stored, params, 1);
  EXPECT_EQ(params["win.w1.x"].keys.size(), 2u);
  EXPECT_DOUBLE_EQ(value_of(result, "w1", "mask.x"), 0.2);
  EXPECT_FALSE(params.contains("win.gone.x"));
  EXPECT_FALSE(params.contains("win.w1.nonsense"));
  EXPECT_TRUE(params.contains("opacity"));
  // The user moves the window to 0.4 at 1 s and changes its roundness, which has no track.
  std::vector<GradeWindow> windows = recipe_windows(seen);
  windows[0].values["mask.x"] = 0.4;
  windows[0].values["mask.round"] = 0.7;
  recipe_set_windows(seen, windows);
  result = windows_fold_keys(seen, stored, params, 1);
  ASSERT_EQ(params["win.w1.x"].keys.size(), 3u);
  EXPECT_EQ(params["win.w1.x"].keys[1], (Keyframe{1, 0.4, Interpolation::Linear, {}}));
  EXPECT_DOUBLE_EQ(value_of(result, "w1", "mask.x"), 0.2);
  EXPECT_DOUBLE_EQ(value_of(result, "w1", "mask.round"), 0.7);
  // Near an existing key, that key takes the value.
  windows[0].values["mask.x"] = 0.45;
  recipe_set_windows(seen, windows);
  windows_fold_keys(seen, stored, params, 1.005);
  EXPECT_EQ(params["win.w1.x"].keys[1].value, 0.45);
}

TEST(WindowsFoldKeys, KeysOfAWindowWhoseIdHoldsADotSurviveAChange) {
  Json stored = recipe_of(window("a.b"));
  ParamMap params;
  params["win.a.b.x"] = linear({{0, 0.1}, {2, 0.5}});
  windows_fold_keys(windows_apply_keys_at(stored, params, 1), stored, params, 1);
  windows_apply_keys(stored, params);
  ASSERT_TRUE(params.contains("win.a.b.x"));
  EXPECT_EQ(params["win.a.b.x"].keys.size(), 2u);
  EXPECT_DOUBLE_EQ(value_of(windows_apply_keys_at(stored, params, 1), "a.b", "mask.x"), 0.3);
}

TEST(WindowsApplyKeys, KeyLessTracksFoldIntoTheRecipe) {
  Json recipe = recipe_of(window("w1"));
  ParamMap params;
  params["win.w1.width"] = Keyframed{0.7, {}};
  params["win.w1.height"] = Keyframed{0.5, {}};  // the default: stored as nothing
  params["win.w1.x"] = linear({{0, 0.1}});
  params["win.w9.x"] = linear({{0, 0.1}});
  Json folded = windows_apply_keys(recipe, params);
  EXPECT_DOUBLE_EQ(value_of(folded, "w1", "mask.width"), 0.7);
  EXPECT_FALSE(recipe_windows(folded)[0].values.contains("mask.height"));
  EXPECT_EQ(params.size(), 1u);
  EXPECT_TRUE(params.contains("win.w1.x"));
}

TEST(KeyWindowValues, KeyingTwiceAtOneTimeRemovesTheKeys) {
  Json recipe = recipe_of(window("w1", R"({"x":0.25,"width":0.8})"));
  GradeWindow w = recipe_windows(recipe)[0];
  std::vector<std::pair<std::string, std::string>> tracks;
  for (const char* name : {"x", "y", "width", "height", "rotation", "softIn", "softOut"}) {
    tracks.emplace_back(window_value_key("w1", name), std::string("mask.") + name);
  }
  std::optional<Json> grade = *parse_json(R"({"recipe":{}})");
  ParamMap params;
  key_window_values(grade, params, w, tracks, false, 2, recipe);
  ASSERT_EQ(params.size(), 7u);
  EXPECT_EQ(params["win.w1.x"].keys, (std::vector<Keyframe>{{2, 0.25, Interpolation::Smooth, {}}}));
  EXPECT_EQ(params["win.w1.height"].keys[0].value, 0.5);
  EXPECT_TRUE(window_is_keyed(params, "w1"));
  // Again at (nearly) the same time: the keys go, the tracks fold back into the recipe.
  key_window_values(grade, params, w, tracks, true, 2.004, recipe);
  EXPECT_TRUE(params.empty());
  Json stored = *grade->find("recipe");
  EXPECT_DOUBLE_EQ(value_of(stored, "w1", "mask.x"), 0.25);
  EXPECT_DOUBLE_EQ(value_of(stored, "w1", "mask.width"), 0.8);
}

TEST(WindowTrackingKeys, FollowTheBoxFromWhereTheWindowStood) {
  std::vector<TrackedSample> samples;
  for (int i = 0; i < 11; ++i) samples.push_back({0.1 + i * 0.01, 0.2, 0.2, 0.2, i * 0.5, 0});
  WindowTrackingKeys keys = window_tracking_keys(samples, 0.3, -0.1, 10);
  std::vector<double> times;
  for (const Keyframe& key : keys.x) times.push_back(key.time);
  EXPECT_EQ(times, (std::vector<double>{0, 1.5, 3, 4.5, 5}));
  EXPECT_NEAR(keys.x.back().value, 0.4, 1e-12);
  EXPECT_EQ(keys.y.back().value, -0.1);
  EXPECT_EQ(keys.x[0].interpolation, Interpolation::Linear);
  EXPECT_FALSE(keys.rotation);
  samples.resize(10);
  EXPECT_EQ(window_tracking_keys(samples, 0, 0, 0).x.size(), 4u);
  // A steady turn to 5° gives rotation keys ending 5° on.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i].angle = 5.0 * static_cast<double>(i) / 9;
  WindowTrackingKeys turned = window_tracking_keys(samples, 0, 0, 10);
  ASSERT_TRUE(turned.rotation);
  EXPECT_DOUBLE_EQ(turned.rotation->back().value, 15);
  // A jitter within a degree does not turn the window.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i].angle = i % 2 ? 1.4 : 0;
  EXPECT_FALSE(window_tracking_keys(samples, 0, 0, 0).rotation);
  EXPECT_TRUE(window_tracking_keys({}, 0, 0, 0).x.empty());
}

}  // namespace
}  // namespace fotarium::core::video
