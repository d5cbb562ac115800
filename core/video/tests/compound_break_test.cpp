#include "core/video/compound_break.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/video/compound_make.h"
#include "core/video/json_forms.h"
#include "core/video/timing.h"
#include "core/video/tests/edit_fixtures.h"

namespace fotarium::core::video {
namespace {

// A compound of clips of 4 s and 2 s (the second from source 1 s), played by clip "k".
struct Fixture {
  CompoundClip compound;
  std::vector<Clip> level;
  Fixture() {
    compound.id = "compound-f";
    compound.clips = {clip_of("p", "x", 0, 4), clip_of("q", "y", 1, 3)};
    compound.items = {item_of("inner", "q", 1.5, 1)};
    compound.markers = {marker_of("on-p", "p", 3), marker_of("at-3", std::nullopt, 3), marker_of("late", std::nullopt, 6.5)};
    level = {clip_of("before", "z", 0, 2), clip_of("k", "compound-f", 0, 6), clip_of("after", "z", 0, 2)};
  }
  CompoundIndex index() const { return compound_index({compound}); }
};

std::vector<std::string> ids_of(const std::vector<Clip>& clips) {
  std::vector<std::string> ids;
  for (const Clip& clip : clips) ids.push_back(clip.id);
  return ids;
}

TEST(BreakApartCompoundClip, MakingAndBreakingGivesBackWhatWentIn) {
  std::vector<Clip> clips = {clip_of("c0", "x", 0, 2), clip_of("c1", "x", 0, 4), clip_of("c2", "x", 1, 3)};
  clips[1].transition_in = *parse_json(R"({"kind":"push"})");
  std::vector<EditItem> items = {item_of("i", "c2", 2, 1)};
  std::vector<EditMarker> markers = {marker_of("m", "c2", 2), marker_of("t", std::nullopt, 1)};
  std::optional<MadeCompound> made = make_compound_clip(clips, items, markers, {"c1", "c2"}, {}, 0, std::nullopt);
  ASSERT_TRUE(made);
  std::optional<BrokenApart> broken = break_apart_compound_clip(made->clips, made->items, made->markers, made->new_clip_id,
                                                                compound_index({made->compound}), false);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->clips, clips);
  EXPECT_EQ(broken->items, items);
  std::vector<EditMarker> expected = {markers[1], markers[0]};  // the level's own, then the compound's
  EXPECT_EQ(broken->markers, expected);
  EXPECT_FALSE(broken->settings_left_out);
}

TEST(BreakApartCompoundClip, WhenContentsMoveBackAndWhenTheyAreCopied) {
  Fixture f;
  struct Case {
    double in;
    std::optional<double> speed;
    std::optional<std::vector<SpeedPoint>> curve;
    bool shared;
    bool moved_back;
  };
  const Case cases[] = {
      {0.0004, std::nullopt, std::nullopt, false, true},   {0.001, std::nullopt, std::nullopt, false, false},
      {0, 1.0, std::nullopt, false, true},                 {0, 0.999, std::nullopt, false, false},
      {0, std::nullopt, std::vector<SpeedPoint>{{0, 1}, {1, 1}}, false, false},
      {0, std::nullopt, std::vector<SpeedPoint>{{0, 3}}, false, true},
      {0, std::nullopt, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    std::vector<Clip> level = f.level;
    level[1].in_ = c.in;
    level[1].speed = c.speed;
    level[1].curve = c.curve;
    std::optional<BrokenApart> broken = break_apart_compound_clip(level, {}, {}, "k", f.index(), c.shared);
    ASSERT_TRUE(broken);
    // Moved back, the anchored marker keeps its id; copied out, it gets a fresh one.
    std::string first_inner = broken->clips[1].id;
    auto on_p = std::ranges::find_if(broken->markers, [&](const EditMarker& m) { return m.anchor == first_inner; });
    ASSERT_NE(on_p, broken->markers.end());
    EXPECT_EQ(on_p->id == "on-p", c.moved_back) << c.in;
    // Shared, every copied clip and item gets a fresh id, and anchors follow them.
    if (c.shared) {
      EXPECT_EQ(first_inner.size(), 36u);
      EXPECT_EQ(broken->clips[2].id.size(), 36u);
      EXPECT_NE(broken->items.back().id, "inner");
      EXPECT_EQ(broken->items.back().anchor, broken->clips[2].id);
    }
  }
}

TEST(BreakApartCompoundClip, ALevelClipWithAnInnerIdMakesTheCopyTakeAFreshOne) {
  Fixture f;
  f.level[0].id = "q";
  f.level[1].in_ = 0.5;  // copy out
  std::optional<BrokenApart> broken = break_apart_compound_clip(f.level, {}, {}, "k", f.index(), false);
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->clips[1].id, "p");
  EXPECT_EQ(broken->clips[1].in_, 0.5);
  std::string fresh = broken->clips[2].id;
  EXPECT_NE(fresh, "q");
  EXPECT_EQ(broken->items.back().anchor, fresh);  // the inner item followed its clip
}

TEST(BreakApartCompoundClip, ThingsOnTheCompoundClipLandOnTheClipUnderThem) {
  Fixture f;
  std::vector<EditItem> items = {item_of("title", "k", 5, 1), item_of("past", "k", 9, 1), item_of("else", "before", 1, 1)};
  std::vector<EditMarker> markers = {marker_of("km", "k", 1)};
  std::optional<BrokenApart> broken = break_apart_compound_clip(f.level, items, markers, "k", f.index(), false);
  ASSERT_TRUE(broken);
  EXPECT_EQ(ids_of(broken->clips), (std::vector<std::string>{"before", "p", "q", "after"}));
  EXPECT_EQ(broken->items[0].anchor, "q");
  EXPECT_EQ(broken->items[0].at, 2);
  EXPECT_EQ(broken->items[1].anchor, "q");  // past the end: the last clip at its end
  EXPECT_EQ(broken->items[1].at, 3);
  EXPECT_EQ(broken->items[2], items[2]);
  EXPECT_EQ(broken->markers[0].anchor, "p");
  EXPECT_EQ(broken->markers[0].at, 1);
  // The compound's timeline marker at 3 s hangs on the clip under it; one past the
  // clip's out is dropped.
  auto at_3 = std::ranges::find(broken->markers, "at-3", &EditMarker::id);
  ASSERT_NE(at_3, broken->markers.end());
  EXPECT_EQ(at_3->anchor, "p");
  EXPECT_EQ(at_3->at, 3);
  EXPECT_EQ(std::ranges::find(broken->markers, "late", &EditMarker::id), broken->markers.end());
}

TEST(BreakApartCompoundClip, CopyingOutCutsAndRetimesTheContents) {
  Fixture f;
  f.level[1].in_ = 3;  // shows 3…6 of the compound at double speed
  f.level[1].speed = 2;
  std::optional<BrokenApart> broken = break_apart_compound_clip(f.level, {}, {}, "k", f.index(), false);
  ASSERT_TRUE(broken);
  ASSERT_EQ(broken->clips.size(), 4u);
  EXPECT_EQ(broken->clips[1].in_, 3);
  EXPECT_EQ(broken->clips[1].out, 4);
  EXPECT_EQ(broken->clips[1].speed, 2);
  EXPECT_EQ(broken->clips[2].in_, 1);
  EXPECT_EQ(broken->clips[2].speed, 2);
  // The marker on p at 3 s still lies in p's part; the storyline keeps the clip's length.
  EXPECT_NE(std::ranges::find_if(broken->markers, [](const EditMarker& m) { return m.anchor == std::optional<std::string>("p"); }),
            broken->markers.end());
  EXPECT_DOUBLE_EQ(clip_duration(broken->clips[1]) + clip_duration(broken->clips[2]), clip_duration(f.level[1]));
  // Cut so that p is not shown at all: no piece of its source holds the marker, which goes.
  f.level[1].in_ = 4.5;
  broken = break_apart_compound_clip(f.level, {}, {}, "k", f.index(), false);
  ASSERT_EQ(broken->clips.size(), 3u);
  EXPECT_EQ(std::ranges::find(broken->markers, 3.0, &EditMarker::at), broken->markers.end());
}

TEST(BreakApartCompoundClip, OwnSettingsThatCannotBeSpreadAreReported) {
  Fixture f;
  struct Case {
    const char* part;
    bool left_out;
  };
  for (Case c : {Case{"grade", true}, Case{"effects", true}, Case{"audio", true}, Case{"transition", false},
                 Case{"none", false}, Case{"empty effects", false}}) {
    std::vector<Clip> level = f.level;
    std::string part = c.part;
    if (part == "grade") level[1].grade = *parse_json(R"({"recipe":{"exposure":1}})");
    if (part == "effects") level[1].effects = *parse_json(R"([{"id":"e","kind":"mono"}])");
    if (part == "empty effects") level[1].effects = *parse_json("[]");
    if (part == "audio") level[1].audio = *parse_json(R"({"fadeIn":1})");
    if (part == "transition") level[1].transition_in = *parse_json(R"({"kind":"wipe"})");
    std::optional<BrokenApart> broken = break_apart_compound_clip(level, {}, {}, "k", f.index(), false);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->settings_left_out, c.left_out) << c.part;
    if (part == "transition") {
      EXPECT_EQ(broken->clips[1].transition_in, level[1].transition_in);
    }
  }
}

TEST(BreakApartCompoundClip, RefusesWhatItCannotBreak) {
  Fixture f;
  EXPECT_FALSE(break_apart_compound_clip(f.level, {}, {}, "before", f.index(), false));
  EXPECT_FALSE(break_apart_compound_clip(f.level, {}, {}, "k", {}, false));
  CompoundClip empty = f.compound;
  empty.clips.clear();
  EXPECT_FALSE(break_apart_compound_clip(f.level, {}, {}, "k", compound_index({empty}), false));
  std::vector<Clip> nothing = f.level;
  nothing[1].in_ = 7;  // past the compound's end: shows nothing of it
  nothing[1].out = 8;
  EXPECT_FALSE(break_apart_compound_clip(nothing, {}, {}, "k", f.index(), false));
}

}  // namespace
}  // namespace fotarium::core::video
