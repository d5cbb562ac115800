#include "core/video/keyframes.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

Keyframed track_of(std::vector<Keyframe> keys) {
  Keyframed track{keys.empty() ? 0 : keys.front().value, std::move(keys)};
  return track;
}

std::string text_of(const Keyframed& track) { return json_compact_text(keyframed_to_json(track)); }

Keyframed read(const char* text) {
  std::optional<Keyframed> track = keyframed_from_json(*parse_json(text));
  EXPECT_TRUE(track) << text;
  return track.value_or(Keyframed{});
}

// Robert Penner's equations with t in 0…1 (b = 0, c = 1, d = 1), written as he published
// them rather than as the code computes them.
double penner_in_cubic(double t) { return t * t * t; }
double penner_out_cubic(double t) {
  t -= 1;
  return t * t * t + 1;
}
double penner_in_out_cubic(double t) {
  t *= 2;
  if (t < 1) return 0.5 * t * t * t;
  t -= 2;
  return 0.5 * (t * t * t + 2);
}
double penner_out_back(double t) {
  const double s = 1.70158;
  t -= 1;
  return t * t * ((s + 1) * t + s) + 1;
}
double penner_out_bounce(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return 7.5625 * t * t + .75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return 7.5625 * t * t + .9375;
  }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + .984375;
}
double smoothstep(double t) { return t * t * (3 - 2 * t); }

// CSS cubic-bezier(x1, y1, x2, y2) at x, its parameter solved to full precision.
double css_cubic_bezier(double x1, double y1, double x2, double y2, double x) {
  auto at = [](double s, double p1, double p2) {
    return 3 * (1 - s) * (1 - s) * s * p1 + 3 * (1 - s) * s * s * p2 + s * s * s;
  };
  double lo = 0;
  double hi = 1;
  for (int i = 0; i < 200; ++i) {
    double mid = (lo + hi) / 2;
    (at(mid, x1, x2) < x ? lo : hi) = mid;
  }
  return at((lo + hi) / 2, y1, y2);
}

TEST(EaseProgress, FollowsThePublishedEasingEquations) {
  for (int i = 0; i <= 40; ++i) {
    double x = i / 40.0;
    EXPECT_DOUBLE_EQ(ease_progress(Interpolation::Linear, x, {}), x);
    EXPECT_NEAR(ease_progress(Interpolation::Smooth, x, {}), smoothstep(x), 1e-15);
    EXPECT_EQ(ease_progress(Interpolation::Hold, x, {}), 0);
    EXPECT_NEAR(ease_progress(Interpolation::EaseIn, x, {}), penner_in_cubic(x), 1e-15);
    EXPECT_NEAR(ease_progress(Interpolation::EaseOut, x, {}), penner_out_cubic(x), 1e-15);
    EXPECT_NEAR(ease_progress(Interpolation::EaseInOut, x, {}), penner_in_out_cubic(x), 1e-15);
    EXPECT_NEAR(ease_progress(Interpolation::Overshoot, x, {}), penner_out_back(x), 1e-14);
    EXPECT_NEAR(ease_progress(Interpolation::Bounce, x, {}), penner_out_bounce(x), 1e-14);
    // Custom without a curve moves like smooth.
    EXPECT_NEAR(ease_progress(Interpolation::Custom, x, {}), smoothstep(x), 1e-15);
    // The CSS timing functions "ease" and "ease-in-out", and one that leaves 0…1.
    for (EaseCurve curve : {EaseCurve{0.25, 0.1, 0.25, 1}, EaseCurve{0.42, 0, 0.58, 1}, EaseCurve{0.3, -0.6, 0.7, 1.6}}) {
      EXPECT_NEAR(ease_progress(Interpolation::Custom, x, curve),
                  css_cubic_bezier(curve[0], curve[1], curve[2], curve[3], x), 1e-8);
    }
  }
  EXPECT_EQ(ease_progress(Interpolation::EaseInOut, 0.5, {}), 0.5);
  EXPECT_EQ(ease_progress(Interpolation::Bounce, 0.5454545454545454, {}), 0.75);
  // Progress outside 0…1 is held at the ends.
  EXPECT_EQ(ease_progress(Interpolation::EaseIn, 1.7, {}), 1);
  EXPECT_EQ(ease_progress(Interpolation::EaseOut, -0.2, {}), 0);
  // Handles' x are held within 0…1, so the curve stays a function of x.
  EXPECT_NEAR(ease_progress(Interpolation::Custom, 0.5, EaseCurve{-3, 0, 4, 1}),
              css_cubic_bezier(0, 0, 1, 1, 0.5), 1e-8);
}

TEST(KeyframedValue, AtAndBetweenKeys) {
  Keyframed linear = track_of({{1, 0, Interpolation::Linear, {}}, {3, 10, Interpolation::Linear, {}}});
  struct Case {
    double t;
    double value;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 5}, Case{3, 10}, Case{9, 10}}) {
    EXPECT_DOUBLE_EQ(keyframed_value(linear, c.t), c.value) << c.t;
  }
  // The earlier key's easing governs the stretch: smooth at a quarter is 0.15625.
  Keyframed smooth = track_of({{1, 0, Interpolation::Smooth, {}}, {3, 10, Interpolation::Linear, {}}});
  EXPECT_DOUBLE_EQ(keyframed_value(smooth, 1.5), 1.5625);
  // A hold key keeps its value up to the next key, whose value applies from its time.
  Keyframed hold = track_of({{0, 4, Interpolation::Hold, {}}, {2, 8, Interpolation::Linear, {}}});
  EXPECT_EQ(keyframed_value(hold, 1.999), 4);
  EXPECT_EQ(keyframed_value(hold, 2), 8);
  // Keys closer than 1e-6 s are one step: between them the later value.
  Keyframed step = track_of({{1, 0, Interpolation::Linear, {}}, {1 + 5e-7, 6, Interpolation::Linear, {}}});
  EXPECT_EQ(keyframed_value(step, 1 + 2e-7), 6);
  // One key holds its value everywhere; no key gives the constant.
  EXPECT_EQ(keyframed_value(track_of({{5, 3, Interpolation::Linear, {}}}), -1), 3);
  EXPECT_EQ(keyframed_value(Keyframed{2.5, {}}, 100), 2.5);
  // A missing parameter takes its built-in default, 0 without one.
  ParamMap params;
  EXPECT_EQ(keyframed_value_at(params, "scale", 0), 1);
  EXPECT_EQ(keyframed_value_at(params, "mask.width", 0), 0.5);
  EXPECT_EQ(keyframed_value_at(params, "x", 0), 0);
  EXPECT_EQ(keyframed_value_at(params, "blur", 0), 0);
}

TEST(KeyframedJson, EveryEasingRoundTripsAndSmoothWritesNoName) {
  EXPECT_EQ(text_of(Keyframed{2, {}}), "2");
  EXPECT_EQ(text_of(Keyframed{2.5, {}}), "2.5");
  EXPECT_EQ(text_of(Keyframed{std::nan(""), {}}), "null");
  Keyframed all;
  for (int i = 0; i < 9; ++i) {
    auto kind = static_cast<Interpolation>(i);
    std::optional<EaseCurve> curve;
    if (kind == Interpolation::Custom) curve = EaseCurve{0.2, 0, 0.8, 1};
    all.keys.push_back({i * 0.5, i * 1.25, kind, curve});
  }
  all.constant = all.keys.front().value;
  std::string text = text_of(all);
  EXPECT_EQ(text,
            R"({"keys":[{"i":"linear","t":0,"v":0},{"t":0.5,"v":1.25},{"i":"hold","t":1,"v":2.5},)"
            R"({"i":"easeIn","t":1.5,"v":3.75},{"i":"easeOut","t":2,"v":5},{"i":"easeInOut","t":2.5,"v":6.25},)"
            R"({"i":"overshoot","t":3,"v":7.5},{"i":"bounce","t":3.5,"v":8.75},)"
            R"({"c":[0.2,0,0.8,1],"i":"custom","t":4,"v":10}]})");
  EXPECT_EQ(read(text.c_str()), all);
  EXPECT_EQ(text_of(read(text.c_str())), text);
}

TEST(KeyframedJson, LenientReading) {
  for (const char* none : {R"({"keys":[]})", R"({"keys":3})", "{}", R"("2")", "null", "true",
                           R"({"keys":[{"t":"x","v":0}]})"}) {
    EXPECT_FALSE(keyframed_from_json(*parse_json(none))) << none;
  }
  // Unordered keys are sorted and a bad element skipped; the constant is the first value.
  Keyframed sorted = read(R"({"keys":[{"t":3,"v":1},{"t":1,"v":5},{"t":"x","v":0},{"v":2},{"t":2}]})");
  ASSERT_EQ(sorted.keys.size(), 2u);
  EXPECT_EQ(sorted.keys[0].time, 1);
  EXPECT_EQ(sorted.constant, 5);
  EXPECT_EQ(sorted.keys[0].interpolation, Interpolation::Smooth);
  // Names outside the nine, and names that are not texts, read as smooth and write none.
  for (const char* text : {R"({"keys":[{"t":0,"v":0,"i":"smooth"}]})", R"({"keys":[{"t":0,"v":0,"i":"EaseIn"}]})",
                           R"({"keys":[{"t":0,"v":0,"i":7}]})"}) {
    EXPECT_EQ(text_of(read(text)), R"({"keys":[{"t":0,"v":0}]})") << text;
  }
  // A curve needs exactly four finite numbers; only custom keys write it back.
  EXPECT_FALSE(read(R"({"keys":[{"t":0,"v":0,"i":"custom","c":[0.2,0,0.8]}]})").keys[0].curve);
  EXPECT_FALSE(read(R"({"keys":[{"t":0,"v":0,"i":"custom","c":[0.2,"0",0.8,1]}]})").keys[0].curve);
  EXPECT_EQ(text_of(read(R"({"keys":[{"t":0,"v":0,"i":"linear","c":[0.2,0,0.8,1]}]})")),
            R"({"keys":[{"i":"linear","t":0,"v":0}]})");
  // Keys with equal times keep the order they were written in.
  Keyframed equal = read(R"({"keys":[{"t":1,"v":7},{"t":1,"v":8}]})");
  EXPECT_EQ(equal.keys[0].value, 7);
}

TEST(ParamsJson, DefaultsAreFilteredOutWhenWriting) {
  Json stored = *parse_json(R"({"scale":1,"x":0,"volume":1.00000005,"opacity":0.9,"blur":0,"bad":"1",)"
                            R"("y":{"keys":[{"t":0,"v":0}]}})");
  ParamMap params = params_from_json(&stored);
  EXPECT_EQ(params.size(), 6u);  // "bad" is dropped
  EXPECT_EQ(json_compact_text(params_to_json(keyframe_tracks_list(params))),
            R"({"blur":0,"opacity":0.9,"y":{"keys":[{"t":0,"v":0}]}})");
  Json not_object = Json(3);
  EXPECT_TRUE(params_from_json(&not_object).empty());
  EXPECT_TRUE(params_from_json(nullptr).empty());
}

TEST(KeyEditing, SetKeyTakesTheNearKeyOrAddsOneWithTheEasingBefore) {
  Keyframed track = track_of({{1.0, 1, Interpolation::Linear, {}}, {2.0, 2, Interpolation::EaseIn, {}}});
  keyframe_track_set_key(track, 1.005, 9);
  ASSERT_EQ(track.keys.size(), 2u);
  EXPECT_EQ(track.keys[0].value, 9);
  keyframe_track_set_key(track, 1.01, 4);
  ASSERT_EQ(track.keys.size(), 3u);
  EXPECT_EQ(track.keys[1].time, 1.01);
  EXPECT_EQ(track.keys[1].interpolation, Interpolation::Linear);
  // Before every key a new key is smooth.
  keyframe_track_set_key(track, 0, 0);
  EXPECT_EQ(track.keys[0].interpolation, Interpolation::Smooth);
  // A key-less track changes only its constant.
  Keyframed constant{3, {}};
  keyframe_track_set_key(constant, 5, 7);
  EXPECT_EQ(constant, (Keyframed{7, {}}));
}

TEST(KeyEditing, EnsureKeyKeepsTheValueAtItsTime) {
  Keyframed track = track_of({{0, 0, Interpolation::Linear, {}}, {2, 10, Interpolation::Smooth, {}}});
  keyframe_track_ensure_key(track, 1);
  ASSERT_EQ(track.keys.size(), 3u);
  EXPECT_EQ(track.keys[1], (Keyframe{1, 5, Interpolation::Linear, {}}));
  keyframe_track_ensure_key(track, 1.007);
  EXPECT_EQ(track.keys.size(), 3u);
  keyframe_track_ensure_key(track, -1);
  EXPECT_EQ(track.keys[0], (Keyframe{-1, 0, Interpolation::Smooth, {}}));
  Keyframed constant{3, {}};
  keyframe_track_ensure_key(constant, 4);
  EXPECT_EQ(constant.keys, (std::vector<Keyframe>{{4, 3, Interpolation::Smooth, {}}}));
}

}  // namespace
}  // namespace fotarium::core::video
