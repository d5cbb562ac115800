// Clip timing: how a clip's source range becomes a length on the timeline at a constant
// speed or along a speed curve, and the conversions between timeline and source time.
// Connected items are timed by the same rules through their clip view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/video/clip.h"
#include "core/video/item.h"
#include "core/video/json_forms.h"

namespace fotarium::core::video {

// A stretch of source played at one speed; it lasts (source_end - source_start) / speed.
struct SpeedSegment {
  double source_start = 0;
  double source_end = 0;
  double speed = 1;
  friend bool operator==(const SpeedSegment&, const SpeedSegment&) = default;
};

// Slower than this nothing plays: constant speeds and blended curve speeds are held here,
// and so are stored curve speeds at or below zero, which would make times infinite.
inline constexpr double slowest_speed = 0.05;

// The constant speed in effect: max(speed, 0.05) when set, else 1.
double clip_constant_speed(const std::optional<double>& speed);
// Whether the curve is present with at least two points.
bool curve_in_effect(const std::optional<std::vector<SpeedPoint>>& curve);
// The curve's speed at a position 0…1: the end points' speeds outside them, else a
// smoothed geometric blend of the two points around it, never below 0.05. An empty curve
// gives 1.
double curve_speed_at(const std::vector<SpeedPoint>& curve, double position);
// The curve between two positions of it, stretched to 0…1: 13 even samples plus the
// points strictly inside, each with the speed there to the nearest 0.001. The curve
// itself when the range is shorter than 1e-6.
std::vector<SpeedPoint> speed_curve_sub_range(const std::vector<SpeedPoint>& curve, double f0, double f1);

// One segment at the constant speed, or 24 to 96 segments (one per tenth of a second of
// source) along a curve in effect.
std::vector<SpeedSegment> clip_speed_segments(const Clip& clip);
// The clip's length on the timeline; never below 0.
double clip_duration(const Clip& clip);
// The source time shown `offset` seconds after the clip's start (clamped to the clip).
double clip_source_time_at(const Clip& clip, double offset);
// The offset at which a source time is shown (clamped to the clip's range).
double clip_offset_of_source_time(const Clip& clip, double source_time);
// Source length over timeline length.
double clip_average_speed(const Clip& clip);
// A copy playing the source from a to b, its curve re-mapped to keep the speeds it had.
Clip clip_with_range(const Clip& clip, double a, double b);

// The clip view of an item: its id, asset, range, speed, curve and pattern, nothing else.
Clip item_as_clip(const EditItem& item);
// The item's length on the timeline, never below 0.
double item_duration(const EditItem& item);
// A new item with a fresh id and every other part empty.
EditItem item_new(std::string_view kind, std::int64_t lane, std::string_view anchor, double at,
                  std::optional<std::string> asset_id, double in, double out);

// Old id to new id, kept for one whole operation.
using IdMap = std::unordered_map<std::string, std::string>;
// The id a clip copied into a storyline receives: the one already chosen for its old id;
// else a fresh one when asked, or when the old id is taken (handed out already, or used
// by a clip of the target); else the old id itself.
std::string copied_clip_id(const std::string& old_id, bool fresh, const std::vector<Clip>& target, IdMap& ids);

}  // namespace fotarium::core::video
