#include "core/video/compound_expand.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"
#include "core/video/storyline.h"
#include "core/video/timing.h"
#include "core/video/tests/edit_fixtures.h"

namespace fotarium::core::video {
namespace {

TEST(ExpandCompoundClip, PiecesCutTimedAndNamed) {
  std::vector<Clip> inner = {clip_of("a", "x", 0, 4), clip_of("b", "x", 10, 14), clip_of("c", "x", 0, 4)};
  inner[0].audio = *parse_json(R"({"lead":1,"fadeIn":0.5,"tail":1,"fadeOut":0.5})");
  inner[1].audio = *parse_json(R"({"lead":1,"fadeIn":0.5,"tail":1,"fadeOut":0.5})");
  inner[1].transition_in = *parse_json(R"({"kind":"wipe"})");
  Clip outer = clip_of("k", "x", 2, 6);  // the end of a and the start of b
  outer.transition_in = *parse_json(R"({"kind":"zoom"})");
  outer.speed = 2;
  CompoundExpansion expansion = expand_compound_clip(outer, inner, {}, "k/");
  ASSERT_EQ(expansion.clips.size(), 2u);
  EXPECT_EQ(expansion.clips[0].id, "k/a");
  EXPECT_EQ(expansion.clips[0].in_, 2);
  EXPECT_EQ(expansion.clips[0].speed, 2);
  EXPECT_EQ(expansion.clips[0].transition_in, outer.transition_in);
  // a begins inside its clip: no fade-in or lead; it ends where a ends, so keeps its tail.
  EXPECT_EQ(json_compact_text(*expansion.clips[0].audio), R"({"fadeOut":0.5,"tail":1})");
  EXPECT_EQ(expansion.clips[1].out, 12);
  // b ends inside its clip, and the last piece never runs on under what follows.
  EXPECT_EQ(json_compact_text(*expansion.clips[1].audio), R"({"fadeIn":0.5,"lead":1})");
  EXPECT_EQ(expansion.clips[1].transition_in, inner[1].transition_in);
  EXPECT_EQ(expansion.pieces[1].offset, 4);
  EXPECT_DOUBLE_EQ(storyline_duration(expansion.clips), clip_duration(outer));
  EXPECT_TRUE(expand_compound_clip(clip_of("k", "x", 20, 30), inner, {}, "").clips.empty());
}

TEST(ExpandCompoundClip, ACurvedClipCutsAnInnerClipPerSegment) {
  std::vector<Clip> inner = {clip_of("c", "x", 0, 3)};
  Clip outer = clip_of("x", "x", 0, 3);
  outer.curve = std::vector<SpeedPoint>{{0, 1}, {1, 3}};
  CompoundExpansion expansion = expand_compound_clip(outer, inner, {}, "x/");
  ASSERT_EQ(expansion.clips.size(), 30u);
  EXPECT_EQ(expansion.clips[0].id, "x/c");
  EXPECT_EQ(expansion.clips[1].id, "x/c#2");
  EXPECT_NEAR(storyline_duration(expansion.clips), clip_duration(outer), 1e-9);
}

TEST(ExpandCompoundClip, InnerItemsAreCutToTheShownRange) {
  std::vector<Clip> inner = {clip_of("a", "x", 0, 4), clip_of("b", "x", 0, 4)};
  EditItem early;
  early.id = "early";
  early.anchor = "a";
  early.at = 1;
  early.out = 4;  // covers 1…5 of the compound
  early.lane = 3;
  early.audio = *parse_json(R"({"fadeIn":1,"fadeOut":1,"link":"a"})");
  EditItem outside = early;
  outside.id = "outside";
  outside.at = 0;
  outside.out = 0.5;
  CompoundExpansion expansion = expand_compound_clip(clip_of("k", "x", 2, 8), inner, {early, outside}, "k/");
  ASSERT_EQ(expansion.items.size(), 1u);
  const EditItem& item = expansion.items[0];
  EXPECT_EQ(item.id, "k/early");
  EXPECT_EQ(item.in_, 1);
  EXPECT_EQ(item.out, 4);
  EXPECT_EQ(item.anchor, "k/a");
  EXPECT_EQ(item.at, 2);
  EXPECT_EQ(json_compact_text(*item.audio), R"({"fadeOut":1,"link":"k/a"})");
}

TEST(CompoundTimeAnchor, HeldWithinThePieces) {
  std::vector<PlacedClip> pieces = place_storyline_clips({clip_of("a", "x", 0, 4), clip_of("b", "x", 1, 3)});
  EXPECT_EQ(compound_time_anchor(5, pieces), std::pair(std::string("b"), 2.0));
  EXPECT_EQ(compound_time_anchor(-1, pieces), std::pair(std::string("a"), 0.0));
  EXPECT_EQ(compound_time_anchor(40, pieces), std::pair(std::string("b"), 3.0));
  EXPECT_EQ(compound_time_anchor(3.9999995, pieces), std::pair(std::string("b"), 1.0));
  EXPECT_FALSE(compound_time_anchor(1, {}));
}

}  // namespace
}  // namespace fotarium::core::video
