#include "core/video/lanes.h"

#include <algorithm>
#include <compare>
#include <limits>

#include "core/video/storyline.h"
#include "core/video/timing.h"

namespace fotarium::core::video {

namespace {

// Overlaps and source ranges are judged with half a millisecond to spare.
constexpr double tolerance = 0.0005;

// The first clip of each id, by position.
std::unordered_map<std::string_view, std::size_t> first_clips(const std::vector<Clip>& clips) {
  std::unordered_map<std::string_view, std::size_t> first;
  first.reserve(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) first.try_emplace(clips[i].id, i);
  return first;
}

// The last clip of each id, as the re-attachment looks clips up.
std::unordered_map<std::string_view, const Clip*> last_clips(const std::vector<Clip>& clips) {
  std::unordered_map<std::string_view, const Clip*> last;
  last.reserve(clips.size());
  for (const Clip& clip : clips) last.insert_or_assign(clip.id, &clip);
  return last;
}

double start_in_clip(const EditItem& item, const Clip& clip, double clip_start) {
  double at = std::clamp(item.at, clip.in_, std::max(clip.in_, clip.out));
  return clip_start + clip_offset_of_source_time(clip, at);
}

bool covers(const Clip& clip, double at) { return clip.in_ - tolerance <= at && at <= clip.out + tolerance; }

std::int64_t shown_lane(std::int64_t lane) { return lane == 0 ? 1 : lane; }

// One lane further out, or none past the outermost lane a number can name: a document
// may store an item there, and stepping past it would overflow.
std::optional<std::int64_t> lane_beyond(std::int64_t lane, std::int64_t direction) {
  if (lane == (direction > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min())) {
    return std::nullopt;
  }
  return lane + direction;
}

std::int64_t free_lane(std::int64_t lane, double start, double end, const std::vector<PlacedItem>& placed,
                       const std::optional<std::string>& except_id, std::int64_t direction) {
  for (;;) {
    bool collides = std::ranges::any_of(placed, [&](const PlacedItem& entry) {
      if (except_id && entry.item.id == *except_id) return false;
      return entry.lane == lane && end - tolerance > entry.start &&
             start < entry.start + item_duration(entry.item) - tolerance;
    });
    std::optional<std::int64_t> next = lane_beyond(lane, direction);
    if (!collides || !next) return lane;
    lane = *next;
  }
}

}  // namespace

StartMap storyline_start_times(const std::vector<Clip>& clips) {
  StartMap starts;
  starts.reserve(clips.size());
  double running = 0;
  for (const Clip& clip : clips) {
    starts.insert_or_assign(clip.id, running);
    running += clip_duration(clip);
  }
  return starts;
}

std::optional<double> item_start_time(const EditItem& item, const std::vector<Clip>& clips, const StartMap& starts) {
  auto clip = std::ranges::find(clips, item.anchor, &Clip::id);
  if (clip == clips.end()) return std::nullopt;
  auto start = starts.find(clip->id);
  if (start == starts.end()) return std::nullopt;
  return start_in_clip(item, *clip, start->second);
}

std::vector<std::optional<double>> item_start_times(const std::vector<EditItem>& items, const std::vector<Clip>& clips) {
  StartMap starts = storyline_start_times(clips);
  std::unordered_map<std::string_view, std::size_t> first = first_clips(clips);
  std::vector<std::optional<double>> result;
  result.reserve(items.size());
  for (const EditItem& item : items) {
    auto clip = first.find(item.anchor);
    if (clip == first.end()) {
      result.emplace_back();
      continue;
    }
    const Clip& anchor = clips[clip->second];
    result.emplace_back(start_in_clip(item, anchor, starts.at(anchor.id)));
  }
  return result;
}

std::optional<std::pair<std::string, double>> storyline_anchor_at(const std::vector<Clip>& clips, double time) {
  std::optional<StorylinePosition> hit = storyline_clip_at(clips, std::max(time, 0.0));
  if (!hit) return std::nullopt;
  return std::pair{clips[hit->index].id, hit->source_time};
}

std::vector<PlacedItem> resolve_item_lanes(const std::vector<EditItem>& items, const std::vector<Clip>& clips) {
  std::vector<std::optional<double>> starts = item_start_times(items, clips);
  std::vector<PlacedItem> placed;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == "caption" || !starts[i]) continue;
    placed.push_back({items[i], *starts[i], shown_lane(items[i].lane)});
  }
  std::ranges::stable_sort(placed, [](const PlacedItem& a, const PlacedItem& b) {
    if (a.lane != b.lane) return a.lane < b.lane;
    if (auto order = std::strong_order(a.start, b.start); order != 0) return order < 0;
    return a.item.id < b.item.id;
  });
  std::unordered_map<std::int64_t, std::vector<std::pair<double, double>>> lanes;
  for (PlacedItem& entry : placed) {
    double start = entry.start;
    double end = start + item_duration(entry.item);
    std::int64_t direction = entry.lane >= 1 ? 1 : -1;
    for (;;) {
      auto found = lanes.find(entry.lane);
      if (found == lanes.end()) break;
      bool overlaps = std::ranges::any_of(found->second, [&](const std::pair<double, double>& interval) {
        return end - tolerance > interval.first && interval.second - tolerance > start;
      });
      std::optional<std::int64_t> next = lane_beyond(entry.lane, direction);
      if (!overlaps || !next) break;
      entry.lane = *next;
    }
    lanes[entry.lane].emplace_back(start, std::max(start, end));
  }
  return placed;
}

std::vector<PlacedItem> place_items_with_captions(const std::vector<EditItem>& items, const std::vector<Clip>& clips) {
  std::vector<PlacedItem> placed = resolve_item_lanes(items, clips);
  std::vector<std::optional<double>> starts = item_start_times(items, clips);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == "caption" && starts[i]) placed.push_back({items[i], *starts[i], items[i].lane});
  }
  return placed;
}

std::int64_t find_free_lane_up(std::int64_t first_lane, double start, double end,
                               const std::vector<PlacedItem>& placed, const std::optional<std::string>& except_id) {
  return free_lane(std::max<std::int64_t>(first_lane, 1), start, end, placed, except_id, 1);
}

std::int64_t find_free_lane_down(double start, double end, const std::vector<PlacedItem>& placed,
                                 const std::optional<std::string>& except_id) {
  return free_lane(-1, start, end, placed, except_id, -1);
}

ReattachResult reattach_items(const std::vector<EditItem>& items, const std::vector<Clip>& before,
                              const std::vector<Clip>& after) {
  ReattachResult result;
  if (before == after) {
    result.kept = items;
    return result;
  }
  std::unordered_map<std::string_view, const Clip*> new_clips = last_clips(after);
  // The old storyline is only looked at for items that lost their clip or left its range,
  // so its map is made when the first such item comes.
  std::optional<std::unordered_map<std::string_view, const Clip*>> old_map;
  auto lookup = [](const auto& clips, std::string_view id) -> const Clip* {
    auto it = clips.find(id);
    return it == clips.end() ? nullptr : it->second;
  };
  auto old_clip = [&](std::string_view id) {
    if (!old_map) old_map = last_clips(before);
    return lookup(*old_map, id);
  };
  result.kept.reserve(items.size());
  for (const EditItem& item : items) {
    const Clip* new_anchor = lookup(new_clips, item.anchor);
    if (new_anchor != nullptr && covers(*new_anchor, item.at)) {
      result.kept.push_back(item);
      continue;
    }
    const Clip* old_anchor = old_clip(item.anchor);
    if (new_anchor != nullptr && old_anchor == nullptr) {
      result.kept.push_back(item);
      continue;
    }
    if (new_anchor == nullptr && old_anchor == nullptr) {
      result.removed.push_back(item);
      continue;
    }
    // The anchor clip existed before and either went or no longer covers the item's time.
    auto successor = std::ranges::find_if(after, [&](const Clip& clip) {
      if (clip.asset_id != old_anchor->asset_id || !covers(clip, item.at) || clip.id == item.anchor) return false;
      const Clip* was = old_clip(clip.id);
      return was == nullptr || !covers(*was, item.at);
    });
    if (successor != after.end()) {
      EditItem moved = item;
      moved.anchor = successor->id;
      result.kept.push_back(std::move(moved));
      continue;
    }
    if (new_anchor == nullptr) {
      result.removed.push_back(item);
      continue;
    }
    bool piece_of_old = std::ranges::any_of(after, [&](const Clip& clip) {
      return old_clip(clip.id) == nullptr && clip.asset_id == old_anchor->asset_id &&
             clip.in_ >= old_anchor->in_ - tolerance && clip.out <= old_anchor->out + tolerance;
    });
    if (piece_of_old) {
      result.removed.push_back(item);
    } else {
      result.kept.push_back(item);
    }
  }
  return result;
}

}  // namespace fotarium::core::video
