#include "core/video/range_extract.h"

#include <gtest/gtest.h>

#include "core/video/storyline.h"
#include "core/video/timing.h"
#include "core/video/tests/edit_fixtures.h"

namespace fotarium::core::video {
namespace {

TEST(EditExtractRange, ARangeExportKeepsWhatCrossesItsStart) {
  Edit edit;
  edit.clips = {clip_of("a", "x", 0, 10)};
  edit.items = {item_of("t", "a", 2, 6)};
  Edit part = edit_extract_range(edit, 5, 9);
  ASSERT_EQ(part.clips.size(), 1u);
  EXPECT_EQ(part.clips[0].id, "a");
  EXPECT_EQ(part.clips[0].in_, 5);
  EXPECT_EQ(part.clips[0].out, 9);
  ASSERT_EQ(part.items.size(), 1u);
  EXPECT_EQ(item_duration(part.items[0]), 3);
  EXPECT_EQ(part.items[0].anchor, "a");
  EXPECT_EQ(part.items[0].at, 5);
  EXPECT_EQ(part.items[0].in_, 3);
}

TEST(EditExtractRange, EdgesSliversAndClamping) {
  Edit edit;
  edit.clips = {clip_of("a", "x", 0, 4), clip_of("b", "x", 10, 14), clip_of("c", "y", 0, 4)};
  edit.items = {item_of("past-end", "c", 2, 5), item_of("touch", "a", 3.0004, 1), item_of("inside", "b", 11, 1),
                item_of("lost", "gone", 0, 1), item_of("sticks", "a", 3, 1)};
  edit.name = "kept";
  Edit whole = edit_extract_range(edit, -5, 100);
  EXPECT_EQ(whole.clips, edit.clips);
  EXPECT_EQ(whole.name, "kept");
  ASSERT_EQ(whole.items.size(), 4u);
  EXPECT_EQ(whole.items[0].out, 2);  // trimmed at the storyline's end
  // Cuts shorter than 0.01 s at either end cut nothing; slivers of 0.01 s or less go.
  EXPECT_EQ(edit_extract_range(edit, 0.005, 11.995).clips, edit.clips);
  Edit sliver = edit_extract_range(edit, 3.995, 8.005);
  ASSERT_EQ(sliver.clips.size(), 1u);
  EXPECT_EQ(sliver.clips[0].id, "b");
  // An item overlapping the range by 0.5 ms or less goes; one sticking out that little
  // is copied whole.
  Edit from_4 = edit_extract_range(edit, 4, 12);
  std::vector<std::string> ids;
  for (const EditItem& item : from_4.items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"past-end", "inside"}));
  EXPECT_EQ(from_4.items[1].anchor, "b");
  EXPECT_EQ(from_4.items[1].at, 11);
  Edit loose = edit_extract_range(edit, 3.0003, 12);
  EXPECT_EQ(loose.items.back().id, "sticks");
  EXPECT_EQ(loose.items.back().out, 1);
  // A range that runs backwards keeps nothing.
  Edit backwards = edit_extract_range(edit, 9, 5);
  EXPECT_TRUE(backwards.items.empty());
  EXPECT_TRUE(backwards.clips.empty());
}

TEST(EditExtractRange, MarkersInTheRangeStayChaptersIncluded) {
  Edit edit;
  edit.clips = {clip_of("a", "x", 0, 10), clip_of("b", "x", 20, 30)};
  edit.items = {item_of("t", "b", 22, 4)};
  edit.markers = {marker_of("start", std::nullopt, 5), marker_of("end", std::nullopt, 12), marker_of("inside", std::nullopt, 8),
                  marker_of("on-a", "a", 7),            marker_of("cut-off", "a", 2),      marker_of("on-b", "b", 21),
                  marker_of("after", "b", 25),          marker_of("on-item", "t", 1),      marker_of("nowhere", "gone", 6)};
  Edit part = edit_extract_range(edit, 5, 12);
  std::vector<std::string> kept;
  for (const EditMarker& marker : part.markers) kept.push_back(marker.id + "@" + std::to_string(marker.at));
  // Timeline markers shift by the range's start (one at the very end goes); anchored
  // markers keep their source time on the clip or item they hang on.
  EXPECT_EQ(kept, (std::vector<std::string>{"start@0.000000", "inside@3.000000", "on-a@7.000000", "on-b@21.000000"}));
  Edit with_item = edit_extract_range(edit, 5, 30);
  EXPECT_NE(std::ranges::find(with_item.markers, "on-item", &EditMarker::id), with_item.markers.end());
}

}  // namespace
}  // namespace fotarium::core::video
