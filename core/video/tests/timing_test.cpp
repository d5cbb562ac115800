#include "core/video/timing.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core::video {
namespace {

Clip clip_of(double in, double out, std::optional<double> speed = {},
             std::optional<std::vector<SpeedPoint>> curve = {}) {
  Clip clip;
  clip.id = "c";
  clip.asset_id = "a";
  clip.in_ = in;
  clip.out = out;
  clip.speed = speed;
  clip.curve = std::move(curve);
  return clip;
}

// The timing rules written again in Python over exact fractions: only the geometric blend
// of curve speeds (a power) is taken in floating point.
constexpr const char* reference_timing = R"PY(
import json, sys, math
from fractions import Fraction as F

def held(s): return s if s > F(1, 20) else F(1, 20)
def stored(s): return s if s > 0 else F(1, 20)

def curve_speed(curve, t):
    if t <= curve[0][0]: return stored(curve[0][1])
    if len(curve) == 1 or t >= curve[-1][0]: return stored(curve[-1][1])
    for i in range(1, len(curve)):
        b = curve[i]
        if b[0] >= t:
            a = curve[i - 1]
            if b[0] - a[0] <= F(1, 10**6): return stored(b[1])
            u = (t - a[0]) / (b[0] - a[0])
            s = (3 - 2 * u) * u * u
            lo, hi = stored(a[1]), stored(b[1])
            return max(F(float(lo) * math.pow(float(hi) / float(lo), float(s))), F(1, 20))

def segments(c):
    i, o = c["in"], c["out"]
    if c["curve"] is not None and len(c["curve"]) >= 2 and i < o:
        d = o - i
        n = min(max(int(math.floor(10 * d + F(1, 2))), 24), 96)
        return [(i + k * d / n, i + (k + 1) * d / n, curve_speed(c["curve"], (k + F(1, 2)) / n)) for k in range(n)]
    speed = held(c["speed"]) if c["speed"] is not None else F(1)
    return [(i, o, speed)]

def duration(c): return max(sum((e - s) / v for s, e, v in segments(c)), F(0))

def source_at(c, x):
    rest = max(x, F(0))
    for s, e, v in segments(c):
        length = max((e - s) / v, F(0))
        if rest <= length: return s + rest * v
        rest -= length
    return c["out"]

def offset_of(c, t):
    total = F(0)
    t = min(max(t, c["in"]), max(c["in"], c["out"]))
    for s, e, v in segments(c):
        if e < t: total += (e - s) / v; continue
        return total + max(t - s, F(0)) / v
    return total

out = []
for c in json.load(open(sys.argv[1])):
    c["in"], c["out"] = F(c["in"]), F(c["out"])
    c["speed"] = None if c["speed"] is None else F(c["speed"])
    if c["curve"] is not None: c["curve"] = [(F(p[0]), F(p[1])) for p in c["curve"]]
    out.append({
        "segments": len(segments(c)),
        "duration": float(duration(c)),
        "sources": [float(source_at(c, F(x))) for x in c["offsets"]],
        "offsets": [float(offset_of(c, F(t))) for t in c["times"]],
    })
print(json.dumps(out))
)PY";

struct TimingCase {
  Clip clip;
  std::vector<double> offsets;  // timeline offsets to turn into source times
  std::vector<double> times;    // source times to turn into offsets
};

Json case_json(const TimingCase& c) {
  JsonObject object;
  object.emplace("in", c.clip.in_);
  object.emplace("out", c.clip.out);
  object.emplace("speed", c.clip.speed ? Json(*c.clip.speed) : Json(nullptr));
  if (c.clip.curve) {
    JsonArray points;
    for (SpeedPoint p : *c.clip.curve) points.emplace_back(JsonArray{Json(p.at), Json(p.speed)});
    object.emplace("curve", std::move(points));
  } else {
    object.emplace("curve", nullptr);
  }
  JsonArray offsets(c.offsets.begin(), c.offsets.end());
  JsonArray times(c.times.begin(), c.times.end());
  object.emplace("offsets", std::move(offsets));
  object.emplace("times", std::move(times));
  return Json(std::move(object));
}

void expect_close(double ours, double exact, const std::string& what) {
  EXPECT_NEAR(ours, exact, 1e-9 * std::max(1.0, std::abs(exact))) << what;
}

TEST(ClipTiming, RampsAndCurvesAgreeWithExactArithmetic) {
  const std::vector<SpeedPoint> ramp = {{0, 1}, {1, 4}};
  const std::vector<TimingCase> cases = {
      {clip_of(2, 6), {-1, 0, 1.5, 4, 9}, {0, 2, 3.25, 6, 8}},
      {clip_of(2, 6, 2), {0, 1, 2, 3}, {2, 5, 7}},
      {clip_of(2, 6, 0.01), {0, 40, 80, 81}, {2, 3, 6}},
      {clip_of(0.1, 0.7, 3), {0.05, 0.2}, {0.3}},
      {clip_of(0, 10, {}, std::vector<SpeedPoint>{{0, 1}, {1, 1}}), {0, 3.3, 10, 11}, {0, 7.7, 10}},
      {clip_of(0, 2.5, {}, ramp), {-2, 0.1, 0.5, 1.0, 1.3, 5}, {0, 0.7, 1.25, 2.49, 2.5, 3}},
      {clip_of(3, 6.25, {}, std::vector<SpeedPoint>{{0, 0.5}, {0.3, 2}, {0.3000001, 3}, {1, 0.25}}), {0.4, 2, 9}, {3.1, 4, 6.2}},
      {clip_of(1, 13, {}, std::vector<SpeedPoint>{{0.2, 1}, {0.5, 0.2}, {0.8, 6}}), {0, 5, 12}, {1, 2.5, 7, 12.9}},
      // Stored speeds at or below zero are held at 0.05, so every time stays finite.
      {clip_of(0, 4, {}, std::vector<SpeedPoint>{{0, 0}, {1, 2}}), {0, 1, 30}, {0, 0.01, 2, 4}},
      {clip_of(0, 2, {}, std::vector<SpeedPoint>{{0, -1}, {0.5, 1}, {1, -3}}), {0, 10, 60}, {0.5, 1, 1.9}},
      // One point, or an empty curve, is no curve.
      {clip_of(0, 4, 2, std::vector<SpeedPoint>{{0, 9}}), {1}, {2}},
      {clip_of(0, 4, {}, std::vector<SpeedPoint>{}), {1}, {2}},
  };
  JsonArray input;
  for (const TimingCase& c : cases) input.push_back(case_json(c));
  TempFolder folder;
  std::ofstream(folder / "cases.json") << json_compact_text(Json(input));
  std::optional<std::string> output =
      command_output("python3 -c " + shell_quoted(reference_timing) + " " + shell_quoted(folder / "cases.json"));
  ASSERT_TRUE(output);
  Json exact = *parse_json(*output);
  ASSERT_EQ(exact.as_array().size(), cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TimingCase& c = cases[i];
    const Json& want = exact.as_array()[i];
    std::string label = "case " + std::to_string(i);
    EXPECT_EQ(clip_speed_segments(c.clip).size(), want.find("segments")->as_uint()) << label;
    double duration = clip_duration(c.clip);
    ASSERT_TRUE(std::isfinite(duration)) << label;
    expect_close(duration, want.find("duration")->as_double(), label + " duration");
    for (std::size_t k = 0; k < c.offsets.size(); ++k) {
      expect_close(clip_source_time_at(c.clip, c.offsets[k]), want.find("sources")->as_array()[k].as_double(),
                   label + " source at " + std::to_string(c.offsets[k]));
    }
    for (std::size_t k = 0; k < c.times.size(); ++k) {
      double offset = clip_offset_of_source_time(c.clip, c.times[k]);
      expect_close(offset, want.find("offsets")->as_array()[k].as_double(),
                   label + " offset of " + std::to_string(c.times[k]));
      // Both ways: the offset shows the source time again (held within the clip).
      double held = std::clamp(c.times[k], c.clip.in_, c.clip.out);
      expect_close(clip_source_time_at(c.clip, offset), held, label + " back from " + std::to_string(c.times[k]));
    }
    EXPECT_DOUBLE_EQ(clip_offset_of_source_time(c.clip, c.clip.out), duration) << label;
  }
}

TEST(ClipTiming, SegmentCountsFollowTheSourceLength) {
  const std::vector<SpeedPoint> flat = {{0, 1}, {1, 1}};
  struct Case {
    double length;
    std::size_t segments;
  };
  for (Case c : {Case{1, 24}, Case{2.4, 24}, Case{3.25, 33}, Case{3.3, 33}, Case{10, 96}, Case{12, 96}}) {
    EXPECT_EQ(clip_speed_segments(clip_of(5, 5 + c.length, {}, flat)).size(), c.segments) << c.length;
  }
  // The thirteenth of 25 segments of a ramp from 1 to 4 sits at the middle: speed 2.
  std::vector<SpeedSegment> segments = clip_speed_segments(clip_of(0, 2.5, {}, std::vector<SpeedPoint>{{0, 1}, {1, 4}}));
  ASSERT_EQ(segments.size(), 25u);
  EXPECT_DOUBLE_EQ(segments[12].speed, 2);
  EXPECT_EQ(segments.back().source_end, 2.5);
  // A curve over a range that does not run forward is one segment.
  EXPECT_EQ(clip_speed_segments(clip_of(3, 3, {}, flat)).size(), 1u);
}

// Stored speeds so far apart that their ratio overflows (a zero held at 0.05 beside the
// largest double among them) once gave infinite segment speeds, and a source time of
// 0 × ∞ = NaN at the clip's start.
TEST(ClipTiming, CurvesOfSpeedsFarApartKeepEveryTimeFinite) {
  const std::vector<std::vector<SpeedPoint>> curves = {
      {{0, 0}, {1, 1e308}},
      {{0, 1e-300}, {1, 1e300}},
      {{0, 1e308}, {0.5, -2}, {1, 1e308}},
  };
  for (const std::vector<SpeedPoint>& curve : curves) {
    Clip clip = clip_of(2, 12, {}, curve);
    std::string label = std::to_string(curve.front().speed) + " … " + std::to_string(curve.back().speed);
    for (const SpeedSegment& segment : clip_speed_segments(clip)) {
      EXPECT_TRUE(std::isfinite(segment.speed) && segment.speed >= 0.05) << label << " " << segment.speed;
    }
    double duration = clip_duration(clip);
    ASSERT_TRUE(std::isfinite(duration)) << label;
    double previous = clip.in_;
    for (double offset : {0.0, duration / 3, duration / 2, duration, duration + 1}) {
      double source = clip_source_time_at(clip, offset);
      ASSERT_TRUE(source >= previous && source <= clip.out) << label << " at " << offset << ": " << source;
      previous = source;
      EXPECT_TRUE(std::isfinite(clip_offset_of_source_time(clip, source))) << label;
    }
    EXPECT_EQ(clip_source_time_at(clip, 0), clip.in_) << label;
  }
}

TEST(ClipTiming, ReversedRangesNeverGiveNegativeLengths) {
  EXPECT_EQ(clip_duration(clip_of(6, 2)), 0);
  EditItem item;
  item.in_ = 6;
  item.out = 2;
  EXPECT_EQ(item_duration(item), 0);
}

TEST(ClipTiming, AverageSpeed) {
  EXPECT_EQ(clip_average_speed(clip_of(0, 4)), 1);
  EXPECT_EQ(clip_average_speed(clip_of(0, 4, 0.001)), 0.05);
  Clip curved = clip_of(0, 10, {}, std::vector<SpeedPoint>{{0, 2}, {1, 2}});
  EXPECT_DOUBLE_EQ(clip_average_speed(curved), 2);
}

TEST(SpeedCurveSubRange, KeepsTheSpeedsOfThePartItKeeps) {
  const std::vector<SpeedPoint> curve = {{0, 1}, {0.5, 3}, {1, 0.5}};
  std::vector<SpeedPoint> sub = speed_curve_sub_range(curve, 0.25, 0.75);
  ASSERT_EQ(sub.size(), 13u);  // the inner point at 0.5 is one of the even samples
  EXPECT_EQ(sub.front().at, 0);
  EXPECT_EQ(sub.back().at, 1);
  for (const SpeedPoint& point : sub) {
    double old_speed = curve_speed_at(curve, 0.25 + point.at * 0.5);
    EXPECT_NEAR(point.speed, std::round(old_speed * 1000) / 1000, 1e-12);
  }
  // A point strictly inside that is no sample is added.
  EXPECT_EQ(speed_curve_sub_range(curve, 0, 0.9).size(), 14u);
  // Too short or reversed: the curve unchanged.
  EXPECT_EQ(speed_curve_sub_range(curve, 0.4, 0.4000005), curve);
  EXPECT_EQ(speed_curve_sub_range(curve, 0.8, 0.2), curve);
  // Past the last point: flat at its speed. An empty curve samples speed 1.
  for (const SpeedPoint& point : speed_curve_sub_range({{0, 2}, {0.5, 4}}, 0.6, 1)) EXPECT_EQ(point.speed, 4);
  for (const SpeedPoint& point : speed_curve_sub_range({}, 0, 1)) EXPECT_EQ(point.speed, 1);
  // Blended speeds between the points never drop below 0.05.
  std::vector<SpeedPoint> slow = speed_curve_sub_range({{0, 0.06}, {1, 0.01}}, 0, 1);
  for (std::size_t i = 1; i + 1 < slow.size(); ++i) EXPECT_GE(slow[i].speed, 0.05);
}

TEST(ClipWithRange, CutsTheRangeAndRemapsTheCurve) {
  Clip clip = clip_of(0, 10, {}, std::vector<SpeedPoint>{{0, 1}, {1, 3}});
  clip.pattern = "Ramp";
  Clip part = clip_with_range(clip, 3, 5);
  EXPECT_EQ(part.in_, 3);
  EXPECT_EQ(part.out, 5);
  EXPECT_EQ(part.pattern, "Ramp");
  ASSERT_GE(part.curve->size(), 13u);
  EXPECT_EQ(part.curve->front().at, 0);
  EXPECT_EQ(part.curve->back().at, 1);
  // The cut part plays its source at the speeds it had: the source time 1 s into the part
  // is about what it was 1 s after the old clip reached source 3.
  double start = clip_offset_of_source_time(clip, 3);
  EXPECT_NEAR(clip_source_time_at(part, 1), clip_source_time_at(clip, start + 1), 0.01);
  EXPECT_EQ(clip_with_range(clip_of(0, 4, 2), 1, 2).speed, 2);
}

TEST(ItemTiming, TheClipViewAndANewItem) {
  EditItem item = item_new("title", 2, "c1", 1.5, std::nullopt, 0, 6);
  EXPECT_EQ(item.id.size(), 36u);
  EXPECT_EQ(item.kind, "title");
  EXPECT_EQ(item_duration(item), 6);
  item.speed = 2;
  item.text = "kept out of the view";
  Clip view = item_as_clip(item);
  EXPECT_EQ(view.asset_id, "");
  EXPECT_EQ(view.speed, 2);
  EXPECT_TRUE(view.params.empty());
  EXPECT_EQ(item_duration(item), 3);
}

TEST(CopiedClipId, KeepsAnIdUntilItIsTaken) {
  std::vector<Clip> target = {clip_of(0, 1)};
  target[0].id = "used";
  IdMap ids;
  EXPECT_EQ(copied_clip_id("a", false, target, ids), "a");
  EXPECT_EQ(copied_clip_id("a", false, target, ids), "a");
  std::string for_used = copied_clip_id("used", false, target, ids);
  EXPECT_NE(for_used, "used");
  EXPECT_EQ(copied_clip_id("used", false, target, ids), for_used);
  // An old id equal to an id already handed out gets a new one.
  ids["x"] = "b";
  EXPECT_NE(copied_clip_id("b", false, target, ids), "b");
  EXPECT_NE(copied_clip_id("fresh", true, target, ids), "fresh");
}

}  // namespace
}  // namespace fotarium::core::video
