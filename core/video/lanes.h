// Connected items on the timeline: where each storyline clip and item starts, the lane
// an item is shown in when items of one lane would overlap, free lanes for new items,
// and which clip an item follows when the storyline is replaced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/video/clip.h"
#include "core/video/item.h"

namespace fotarium::core::video {

// Clip id to its timeline start; of clips sharing an id the later one counts.
using StartMap = std::unordered_map<std::string, double>;

struct PlacedItem {
  EditItem item;          // its stored lane left as it was
  double start = 0;       // timeline seconds
  std::int64_t lane = 1;  // the lane it is shown in
};

struct ReattachResult {
  std::vector<EditItem> kept;     // still on the timeline, some with a new anchor
  std::vector<EditItem> removed;  // gone with the part of the storyline that went
};

StartMap storyline_start_times(const std::vector<Clip>& clips);
// The item's timeline start: the first clip with its anchor id, at the item's "at" held
// within that clip's range. None when no clip has the id or the map lacks it.
std::optional<double> item_start_time(const EditItem& item, const std::vector<Clip>& clips, const StartMap& starts);
// The starts of many items at once, in item order, with the clips looked up by id once.
std::vector<std::optional<double>> item_start_times(const std::vector<EditItem>& items, const std::vector<Clip>& clips);

// The clip id and source time under a timeline time (below 0 counts as 0); none for an
// empty storyline.
std::optional<std::pair<std::string, double>> storyline_anchor_at(const std::vector<Clip>& clips, double time);

// Every item but captions that has a start, with its lane resolved: in order of lane,
// start and id, an item keeps its stored lane (0 counts as 1) unless it overlaps by more
// than 0.5 ms an item already there, and then moves outward until it fits.
std::vector<PlacedItem> resolve_item_lanes(const std::vector<EditItem>& items, const std::vector<Clip>& clips);
// Those, followed by the captions that have a start, in their stored lanes.
std::vector<PlacedItem> place_items_with_captions(const std::vector<EditItem>& items, const std::vector<Clip>& clips);

// The first lane from max(first_lane, 1) upward where start…end overlaps no placed item
// by more than 0.5 ms; the entry of `except_id` never counts.
std::int64_t find_free_lane_up(std::int64_t first_lane, double start, double end,
                               const std::vector<PlacedItem>& placed,
                               const std::optional<std::string>& except_id = std::nullopt);
// The same from lane -1 downward.
std::int64_t find_free_lane_down(double start, double end, const std::vector<PlacedItem>& placed,
                                 const std::optional<std::string>& except_id = std::nullopt);

// After the storyline changed from `before` to `after`: each item stays with its clip
// while the clip still covers its "at", follows the new clip of the same source that
// now does (the second half of a split), or goes with the removed part.
ReattachResult reattach_items(const std::vector<EditItem>& items, const std::vector<Clip>& before,
                              const std::vector<Clip>& after);

}  // namespace fotarium::core::video
