#include "core/video/storyline.h"

#include <algorithm>

#include "core/video/timing.h"
#include "core/video/uuid.h"

namespace fotarium::core::video {

namespace {

// A time this close before a clip's end already belongs to the next clip.
constexpr double end_slack = 0.00001;
constexpr double shortest_piece = 0.01;

StorylinePosition position_in(const std::vector<Clip>& clips, std::size_t index, double start, double end, double t) {
  const Clip& clip = clips[index];
  double offset = std::clamp(t - start, 0.0, end - start);
  return {index, start, clip_source_time_at(clip, offset)};
}

}  // namespace

double storyline_duration(const std::vector<Clip>& clips) {
  double total = 0;
  for (const Clip& clip : clips) total += clip_duration(clip);
  return total;
}

std::vector<double> storyline_clip_starts(const std::vector<Clip>& clips) {
  std::vector<double> starts;
  starts.reserve(clips.size() + 1);
  double running = 0;
  starts.push_back(running);
  for (const Clip& clip : clips) {
    running += clip_duration(clip);
    starts.push_back(running);
  }
  return starts;
}

std::optional<StorylinePosition> storyline_clip_at(const std::vector<Clip>& clips, double t) {
  if (clips.empty()) return std::nullopt;
  double start = 0;
  for (std::size_t i = 0; i + 1 < clips.size(); ++i) {
    double end = start + clip_duration(clips[i]);
    if (t < end - end_slack) return position_in(clips, i, start, end, t);
    start = end;
  }
  std::size_t last = clips.size() - 1;
  return position_in(clips, last, start, start + clip_duration(clips[last]), t);
}

std::optional<StorylinePosition> storyline_clip_at(const std::vector<Clip>& clips, const std::vector<double>& starts,
                                                   double t) {
  if (clips.empty() || starts.size() != clips.size() + 1) return std::nullopt;
  // Ends never fall (lengths are never negative), so the clips before the hit are exactly
  // those whose end less the slack is not above t.
  auto ends_begin = starts.begin() + 1;
  auto ends_last = starts.end() - 1;  // the last clip takes every later time
  auto hit = std::partition_point(ends_begin, ends_last, [t](double end) { return !(t < end - end_slack); });
  auto index = static_cast<std::size_t>(hit - ends_begin);
  return position_in(clips, index, starts[index], starts[index + 1], t);
}

std::vector<Clip> storyline_remove_range(const std::vector<Clip>& clips, double t1, double t2) {
  double total = storyline_duration(clips);
  double start = std::max(std::min(t1, t2), 0.0);
  double end = std::min(std::max(t1, t2), total);
  if (!(end - start >= shortest_piece)) return clips;
  std::vector<Clip> kept;
  kept.reserve(clips.size() + 1);
  double s = 0;
  for (const Clip& clip : clips) {
    double e = s + clip_duration(clip);
    if (end <= s || start >= e) {
      kept.push_back(clip);
    } else {
      bool head_kept = false;
      if (double head = start - s; head > shortest_piece) {
        kept.push_back(clip_with_range(clip, clip.in_, clip_source_time_at(clip, head)));
        head_kept = true;
      }
      if (e - end > shortest_piece) {
        Clip tail = clip_with_range(clip, clip_source_time_at(clip, end - s), clip.out);
        if (head_kept) tail.id = new_uuid();
        kept.push_back(std::move(tail));
      }
    }
    s = e;
  }
  return kept;
}

}  // namespace fotarium::core::video
