#include "core/video/range_extract.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/video/lanes.h"
#include "core/video/marker_placement.h"
#include "core/video/storyline.h"
#include "core/video/timing.h"

namespace fotarium::core::video {

namespace {

constexpr double tolerance = 0.0005;

}  // namespace

Edit edit_extract_range(const Edit& edit, double start, double end) {
  Edit result = edit;
  double length = storyline_duration(edit.clips);
  double s = std::clamp(start, 0.0, length);
  double e = std::clamp(end, 0.0, length);

  std::vector<std::optional<double>> item_starts = item_start_times(edit.items, edit.clips);
  std::vector<Clip> cut = storyline_remove_range(storyline_remove_range(edit.clips, e, length + 1), 0, s);
  std::vector<double> cut_starts = storyline_clip_starts(cut);

  result.items.clear();
  for (std::size_t i = 0; i < edit.items.size(); ++i) {
    if (!item_starts[i] || cut.empty()) continue;
    const EditItem& source = edit.items[i];
    double item_start = *item_starts[i];
    double item_end = item_start + item_duration(source);
    double kept_start = std::max(item_start, s);
    double kept_end = std::min(item_end, e);
    if (kept_end - kept_start <= tolerance) continue;
    EditItem item = source;
    if (kept_start > item_start + tolerance || kept_end < item_end - tolerance) {
      Clip view = item_as_clip(source);
      Clip part = clip_with_range(view, clip_source_time_at(view, kept_start - item_start),
                                  clip_source_time_at(view, kept_end - item_start));
      item.in_ = part.in_;
      item.out = part.out;
      item.curve = part.curve;
    }
    std::optional<StorylinePosition> hit = storyline_clip_at(cut, cut_starts, std::max(kept_start - s, 0.0));
    item.anchor = cut[hit->index].id;
    item.at = hit->source_time;
    result.items.push_back(std::move(item));
  }

  // Anchored markers (chapters and to-dos among them) stay when what they hang on
  // survives and their time lies in the range; the pieces keep their ids.
  std::unordered_map<std::string_view, const Clip*> kept_clips;
  for (const Clip& clip : cut) kept_clips.insert_or_assign(clip.id, &clip);
  std::unordered_set<std::string_view> kept_items;
  for (const EditItem& item : result.items) kept_items.insert(item.id);
  // The map's keys view the placed markers' ids, so the list lives as long as the map.
  const std::vector<PlacedMarker> placed_markers = place_markers(edit.markers, edit.clips, edit.items);
  std::unordered_map<std::string_view, double> anchored_times;
  for (const PlacedMarker& placed : placed_markers) {
    if (placed.marker.anchor) anchored_times.emplace(placed.marker.id, placed.time);
  }
  result.markers.clear();
  for (const EditMarker& marker : edit.markers) {
    if (!marker.anchor) {
      if (s <= marker.at && marker.at < e) {
        EditMarker shifted = marker;
        shifted.at -= s;
        result.markers.push_back(std::move(shifted));
      }
      continue;
    }
    auto time = anchored_times.find(marker.id);
    if (time == anchored_times.end() || !(s <= time->second && time->second < e)) continue;
    auto clip = kept_clips.find(*marker.anchor);
    bool on_kept_clip = clip != kept_clips.end() && clip->second->in_ - tolerance <= marker.at &&
                        marker.at <= clip->second->out + tolerance;
    if (on_kept_clip || kept_items.contains(*marker.anchor)) result.markers.push_back(marker);
  }
  result.clips = std::move(cut);
  return result;
}

}  // namespace fotarium::core::video
