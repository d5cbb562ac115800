#include "core/video/marker_placement.h"

#include <algorithm>
#include <compare>
#include <unordered_map>

#include "core/video/lanes.h"
#include "core/video/timing.h"

namespace fotarium::core::video {

namespace {

double time_in(const Clip& clip, double start, double at) {
  double clamped = std::clamp(at, clip.in_, std::max(clip.in_, clip.out));
  return start + clip_offset_of_source_time(clip, clamped);
}

}  // namespace

void sort_placed_markers(std::vector<PlacedMarker>& placed) {
  std::ranges::stable_sort(placed, [](const PlacedMarker& a, const PlacedMarker& b) {
    if (auto order = std::strong_order(a.time, b.time); order != 0) return order < 0;
    return a.marker.id < b.marker.id;
  });
}

std::vector<PlacedMarker> place_markers(const std::vector<EditMarker>& markers, const std::vector<Clip>& clips,
                                        const std::vector<EditItem>& items) {
  std::vector<PlacedMarker> placed;
  if (markers.empty()) return placed;
  StartMap starts = storyline_start_times(clips);
  std::unordered_map<std::string_view, const Clip*> clips_by_id;
  for (const Clip& clip : clips) clips_by_id.insert_or_assign(clip.id, &clip);
  std::vector<PlacedItem> timeline = place_items_with_captions(items, clips);
  std::unordered_map<std::string_view, const PlacedItem*> items_by_id;
  for (const PlacedItem& entry : timeline) items_by_id.insert_or_assign(entry.item.id, &entry);

  for (const EditMarker& marker : markers) {
    if (!marker.anchor) {
      placed.push_back({marker, std::max(marker.at, 0.0), {MarkerOwner::Kind::Timeline, ""}});
      continue;
    }
    const std::string& anchor = *marker.anchor;
    if (auto clip = clips_by_id.find(anchor); clip != clips_by_id.end()) {
      placed.push_back({marker, time_in(*clip->second, starts.at(anchor), marker.at),
                        {MarkerOwner::Kind::Section, anchor}});
      continue;
    }
    if (auto entry = items_by_id.find(anchor); entry != items_by_id.end()) {
      Clip view = item_as_clip(entry->second->item);
      placed.push_back({marker, time_in(view, entry->second->start, marker.at), {MarkerOwner::Kind::Item, anchor}});
    }
  }
  sort_placed_markers(placed);
  return placed;
}

}  // namespace fotarium::core::video
