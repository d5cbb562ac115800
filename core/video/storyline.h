// The storyline: clips that play one after the other without gaps. Its length, the clip
// under a timeline time, and removing a range of time from it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/video/clip.h"

namespace fotarium::core::video {

// Where a timeline time falls: the clip's index, its timeline start and the source time.
struct StorylinePosition {
  std::size_t index = 0;
  double clip_start = 0;
  double source_time = 0;
  friend bool operator==(const StorylinePosition&, const StorylinePosition&) = default;
};

// The sum of the clips' lengths.
double storyline_duration(const std::vector<Clip>& clips);
// 0, then the running sum after each clip: one entry more than there are clips.
std::vector<double> storyline_clip_starts(const std::vector<Clip>& clips);

// The clip under t: each clip but the last is hit while t < its end - 0.00001 (a time that
// close to an end belongs to the next clip), the last takes every later time; the offset
// into the clip is clamped to it. None for an empty storyline.
std::optional<StorylinePosition> storyline_clip_at(const std::vector<Clip>& clips, double t);
// The same answer from the starts `storyline_clip_starts` gave for these clips, found by
// halving instead of walking: for lookups over a long storyline.
std::optional<StorylinePosition> storyline_clip_at(const std::vector<Clip>& clips, const std::vector<double>& starts,
                                                   double t);

// The storyline with the time between t1 and t2 (either order, held within the storyline)
// taken out. A range shorter than 0.01 s changes nothing; a clip crossing it keeps a head
// and a tail piece longer than 0.01 s; the tail takes a fresh id when the head keeps the
// clip's own.
std::vector<Clip> storyline_remove_range(const std::vector<Clip>& clips, double t1, double t2);

}  // namespace fotarium::core::video
