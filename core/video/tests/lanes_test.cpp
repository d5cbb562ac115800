#include "core/video/lanes.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/video/storyline.h"
#include "core/video/timing.h"
#include "core/video/tests/edit_fixtures.h"

namespace fotarium::core::video {
namespace {

std::vector<std::string> lanes_of(const std::vector<PlacedItem>& placed) {
  std::vector<std::string> out;
  for (const PlacedItem& p : placed) out.push_back(p.item.id + ":" + std::to_string(p.lane));
  return out;
}

std::vector<std::string> ids_of(const std::vector<EditItem>& items) {
  std::vector<std::string> out;
  for (const EditItem& item : items) out.push_back(item.id + "@" + item.anchor);
  return out;
}

TEST(ItemStart, ClampedIntoItsClip) {
  std::vector<Clip> clips = {clip_of("a", "x", 0, 4), clip_of("b", "x", 10, 20)};
  StartMap starts = storyline_start_times(clips);
  EXPECT_EQ(starts.at("b"), 4);
  EXPECT_EQ(item_start_time(item_of("i", "b", 12, 1), clips, starts), 6);
  EXPECT_EQ(item_start_time(item_of("i", "b", 5, 1), clips, starts), 4);
  EXPECT_EQ(item_start_time(item_of("i", "b", 99, 1), clips, starts), 14);
  EXPECT_FALSE(item_start_time(item_of("i", "gone", 1, 1), clips, starts));
  EXPECT_FALSE(item_start_time(item_of("i", "a", 1, 1), clips, {}));
  EXPECT_EQ(storyline_anchor_at(clips, -3), std::pair(std::string("a"), 0.0));
  EXPECT_EQ(storyline_anchor_at(clips, 5), std::pair(std::string("b"), 11.0));
  EXPECT_FALSE(storyline_anchor_at({}, 1));
}

TEST(ResolveItemLanes, CollidingItemsMoveOutward) {
  std::vector<Clip> clips = {clip_of("a", "x", 0, 100)};
  std::vector<EditItem> items = {
      item_of("zero", "a", 50, 1, 0),
      // Touching, or overlapping by 0.4 ms, shares a lane; 1 ms does not.
      item_of("t1", "a", 0, 2), item_of("t2", "a", 2, 2), item_of("t3", "a", 3.9996, 1), item_of("t4", "a", 4.999, 1),
      // Three overlapping items below the storyline fill -1, -2, -3 by start.
      item_of("b1", "a", 10, 5, -1), item_of("b2", "a", 11, 5, -1), item_of("b3", "a", 12, 5, -1),
      // One stored in -1 that collides goes past a busy -2 to -3.
      item_of("d1", "a", 30, 5, -1), item_of("d2", "a", 30, 5, -2), item_of("d3", "a", 31, 1, -1),
      item_of("cap", "a", 0, 5, 1, "caption"), item_of("lost", "gone", 0, 5),
  };
  EXPECT_EQ(lanes_of(resolve_item_lanes(items, clips)),
            (std::vector<std::string>{"d2:-2", "b1:-1", "b2:-2", "b3:-3", "d1:-1", "d3:-3", "t1:1", "t2:1", "t3:1",
                                      "t4:2", "zero:1"}));
  // Captions follow in item order with their stored lane, overlapping or not.
  std::vector<EditItem> captions = {item_of("c1", "a", 0, 5, 0, "caption"), item_of("c2", "a", 1, 5, 0, "caption")};
  EXPECT_EQ(lanes_of(place_items_with_captions(captions, clips)), (std::vector<std::string>{"c1:0", "c2:0"}));
  EXPECT_TRUE(resolve_item_lanes(captions, clips).empty());
}

// A document may store items in the outermost lanes a number can name; colliding there
// they share the lane instead of wrapping round to the other side of the storyline.
TEST(ResolveItemLanes, TheOutermostLanesAreNeverSteppedPast) {
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
  std::vector<Clip> clips = {clip_of("a", "x", 0, 100)};
  std::vector<PlacedItem> placed = resolve_item_lanes(
      {item_of("u1", "a", 0, 5, top), item_of("u2", "a", 1, 5, top), item_of("d1", "a", 0, 5, bottom),
       item_of("d2", "a", 1, 5, bottom)},
      clips);
  EXPECT_EQ(lanes_of(placed), (std::vector<std::string>{"d1:" + std::to_string(bottom), "d2:" + std::to_string(bottom),
                                                        "u1:" + std::to_string(top), "u2:" + std::to_string(top)}));
  EXPECT_EQ(find_free_lane_up(top, 2, 3, placed), top);
}

TEST(FreeLanes, UpAndDownFromWhereTheyStart) {
  std::vector<Clip> clips = {clip_of("a", "x", 0, 100)};
  std::vector<PlacedItem> placed =
      resolve_item_lanes({item_of("p1", "a", 0, 10, 1), item_of("p2", "a", 0, 10, 2), item_of("p3", "a", 0, 10, -1)}, clips);
  EXPECT_EQ(find_free_lane_up(0, 5, 6, placed), 3);
  EXPECT_EQ(find_free_lane_up(-4, 20, 21, placed), 1);
  EXPECT_EQ(find_free_lane_up(3, 5, 6, placed), 3);
  EXPECT_EQ(find_free_lane_up(1, 9.9996, 12, placed), 1);  // overlaps by 0.4 ms
  EXPECT_EQ(find_free_lane_up(1, 5, 6, placed, std::string("p1")), 1);
  EXPECT_EQ(find_free_lane_down(5, 6, placed), -2);
  EXPECT_EQ(find_free_lane_down(5, 6, {}), -1);
}

TEST(ReattachItems, FollowTheClipThatShowsTheirTime) {
  std::vector<Clip> before = {clip_of("a", "x", 0, 10), clip_of("b", "y", 0, 5)};
  std::vector<EditItem> items = {item_of("early", "a", 2, 1), item_of("split", "a", 5, 1), item_of("late", "a", 8, 1),
                                 item_of("other", "b", 1, 1), item_of("orphan", "gone", 1, 1)};
  // Unchanged storyline: everything stays, even the orphan.
  ReattachResult same = reattach_items(items, before, before);
  EXPECT_EQ(same.kept.size(), items.size());

  // A split at 5: items after it follow the new second part; one at the split point stays.
  std::vector<Clip> split = {clip_with_range(before[0], 0, 5), clip_with_range(before[0], 5, 10), before[1]};
  split[1].id = "a2";
  ReattachResult after_split = reattach_items(items, before, split);
  EXPECT_EQ(ids_of(after_split.kept), (std::vector<std::string>{"early@a", "split@a", "late@a2", "other@b"}));
  EXPECT_EQ(ids_of(after_split.removed), (std::vector<std::string>{"orphan@gone"}));

  // The middle 4…7 removed: its items go, the tail's follow the tail, the head's stay.
  std::vector<Clip> cut = storyline_remove_range(before, 4, 7);
  ReattachResult after_cut = reattach_items(items, before, cut);
  EXPECT_EQ(ids_of(after_cut.kept),
            (std::vector<std::string>{"early@a", "late@" + cut[1].id, "other@b"}));
  EXPECT_EQ(ids_of(after_cut.removed), (std::vector<std::string>{"split@a", "orphan@gone"}));

  // Trimming the end away keeps the item on its clip (its start is clamped).
  std::vector<Clip> trimmed = {clip_with_range(before[0], 0, 6), before[1]};
  EXPECT_EQ(ids_of(reattach_items(items, before, trimmed).kept),
            (std::vector<std::string>{"early@a", "split@a", "late@a", "other@b"}));

  // Deleting a clip removes its items, and nothing else changes.
  ReattachResult deleted = reattach_items(items, before, {before[1]});
  EXPECT_EQ(ids_of(deleted.kept), (std::vector<std::string>{"other@b"}));

  // Inserting a clip and retiming another keeps every item with its own clip.
  std::vector<Clip> inserted = {clip_of("n", "z", 0, 3), before[0], before[1]};
  inserted[2].speed = 2;
  EXPECT_EQ(ids_of(reattach_items(items, before, inserted).kept),
            (std::vector<std::string>{"early@a", "split@a", "late@a", "other@b"}));
  EXPECT_EQ(storyline_start_times(inserted).at("a"), 3);
}

}  // namespace
}  // namespace fotarium::core::video
