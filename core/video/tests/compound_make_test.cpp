#include "core/video/compound_make.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"
#include "core/video/storyline.h"
#include "core/video/tests/edit_fixtures.h"

namespace fotarium::core::video {
namespace {

TEST(MakeCompoundClip, PacksTheRunWithItsItemsAndMarkers) {
  std::vector<Clip> clips = {clip_of("c1", "x", 0, 4), clip_of("c2", "x", 1, 3)};
  std::optional<MadeCompound> made = make_compound_clip(clips, {item_of("i", "c2", 2, 1)}, {marker_of("m", "c2", 2)},
                                                        {"c2", "c1"}, {}, 0, std::nullopt);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->clips.size(), 1u);
  EXPECT_EQ(made->clips[0].in_, 0);
  EXPECT_EQ(made->clips[0].out, 6);
  EXPECT_EQ(storyline_duration(made->clips), 6);
  EXPECT_EQ(made->clips[0].id, made->new_clip_id);
  EXPECT_EQ(made->clips[0].asset_id, made->compound.id);
  EXPECT_TRUE(made->compound.id.starts_with("compound-"));
  EXPECT_EQ(made->compound.id.size(), 45u);
  EXPECT_EQ(made->compound.name, "Compound Clip 1");
  EXPECT_EQ(made->compound.clips, clips);
  EXPECT_EQ(made->compound.items.size(), 1u);
  EXPECT_EQ(made->compound.markers.size(), 1u);
  EXPECT_TRUE(made->items.empty());
  EXPECT_TRUE(made->markers.empty());
}

TEST(MakeCompoundClip, TheRunRunsFromTheFirstToTheLastSelected) {
  std::vector<Clip> clips = {clip_of("a", "x", 0, 1), clip_of("b", "x", 0, 1), clip_of("c", "x", 0, 1), clip_of("d", "x", 0, 1)};
  std::optional<MadeCompound> made = make_compound_clip(clips, {}, {marker_of("t", std::nullopt, 1.5)}, {"c", "a"}, {}, 0, "Mine");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->compound.clips.size(), 3u);
  EXPECT_EQ(made->clips.size(), 2u);
  EXPECT_EQ(made->clips[1].id, "d");
  EXPECT_EQ(made->compound.name, "Mine");
  EXPECT_EQ(made->markers.size(), 1u);  // a timeline marker over the run stays on the level
  EXPECT_FALSE(make_compound_clip(clips, {}, {}, {"elsewhere"}, {}, 0, std::nullopt));
  EXPECT_FALSE(make_compound_clip(clips, {}, {}, {}, {}, 0, std::nullopt));
}

TEST(MakeCompoundClip, TheTransitionIntoTheRunMovesToTheNewClip) {
  std::vector<Clip> clips = {clip_of("a", "x", 0, 1), clip_of("b", "x", 0, 1), clip_of("c", "x", 0, 1)};
  clips[1].transition_in = *parse_json(R"({"kind":"wipe"})");
  clips[2].transition_in = *parse_json(R"({"kind":"zoom"})");
  std::optional<MadeCompound> made = make_compound_clip(clips, {}, {}, {"b"}, {}, 0, std::nullopt);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->clips[1].transition_in, clips[1].transition_in);
  EXPECT_FALSE(made->compound.clips[0].transition_in);
  EXPECT_EQ(made->clips[2].transition_in, clips[2].transition_in);
}

TEST(MakeCompoundClip, DetachedSoundFollowsItsLinks) {
  std::vector<Clip> clips = {clip_of("a", "x", 0, 5), clip_of("b", "x", 0, 4), clip_of("c", "x", 0, 4)};
  EditItem sound = item_of("sound", "a", 4, 3);  // starts at 4 s, 1 s before the run
  sound.kind = "audio";
  sound.audio = *parse_json(R"({"link":"b"})");
  EditItem echo = item_of("echo", "a", 1, 1);  // linked to the sound item: joins one round later
  echo.audio = *parse_json(R"({"link":"sound"})");
  EditItem later = item_of("later", "c", 2, 1);  // linked from nothing in the run
  EditItem source = item_of("source", "a", 0, 1);  // the sound of a moved item links here
  EditItem title = item_of("title", "b", 1, 1);
  title.audio = *parse_json(R"({"link":"source"})");
  std::optional<MadeCompound> made =
      make_compound_clip(clips, {sound, echo, later, source, title}, {}, {"b"}, {}, 0, std::nullopt);
  ASSERT_TRUE(made);
  std::vector<std::string> moved;
  for (const EditItem& item : made->compound.items) moved.push_back(item.id + "@" + item.anchor + ":" + std::to_string(item.at));
  EXPECT_EQ(moved, (std::vector<std::string>{"sound@b:0.000000", "echo@b:0.000000", "source@b:0.000000", "title@b:1.000000"}));
  ASSERT_EQ(made->items.size(), 1u);
  EXPECT_EQ(made->items[0].id, "later");
  // A linked item that starts inside the run hangs on the inner clip under its start.
  sound.at = 3;
  sound.anchor = "c";  // 5 + 4 + 3 = 12 s on the timeline, 3 s into c
  std::optional<MadeCompound> inner = make_compound_clip(clips, {sound}, {}, {"b", "c"}, {}, 0, std::nullopt);
  EXPECT_EQ(inner->compound.items[0].anchor, "c");
  EXPECT_EQ(inner->compound.items[0].at, 3);
}

TEST(MakeCompoundClip, NamesTheFirstFreeNumber) {
  CompoundClip one;
  one.id = "compound-1";
  one.name = "Compound Clip 1";
  CompoundClip three = one;
  three.id = "compound-3";
  three.name = "Compound Clip 3";
  CompoundClip plain = one;
  plain.id = "compound-p";
  plain.name = "Compound Clip";
  std::optional<MadeCompound> made = make_compound_clip({clip_of("a", "x", 0, 1)}, {}, {}, {"a"},
                                                        compound_index({one, three, plain}), 0, std::nullopt);
  EXPECT_EQ(made->compound.name, "Compound Clip 2");
}

// Compounds nest at most four levels below the top storyline: each level of nesting here
// is made the way the editor makes it, from the compound clip of the level before.
TEST(MakeCompoundClip, NestsFourLevelsAndRefusesAFifth) {
  std::vector<CompoundClip> compounds;
  std::vector<Clip> storyline = {clip_of("a", "x", 0, 3)};
  for (int level = 1; level <= 4; ++level) {
    std::optional<MadeCompound> made =
        make_compound_clip(storyline, {}, {}, {storyline[0].id}, compound_index(compounds), 0, std::nullopt);
    ASSERT_TRUE(made) << level;
    EXPECT_EQ(compound_depth(made->compound.id, compound_index({made->compound}), {}) > 0, true);
    compounds.push_back(made->compound);
    storyline = made->clips;
    EXPECT_EQ(compound_depth(storyline[0].asset_id, compound_index(compounds), {}), level);
    EXPECT_EQ(storyline_duration(storyline), 3);
  }
  CompoundIndex index = compound_index(compounds);
  EXPECT_FALSE(make_compound_clip(storyline, {}, {}, {storyline[0].id}, index, 0, std::nullopt));
  // Inside one open compound, a run holding a compound of depth 3 is already too deep.
  Clip depth_three = clip_of("three", compounds[2].id, 0, 3);
  EXPECT_TRUE(make_compound_clip({depth_three}, {}, {}, {"three"}, index, 0, std::nullopt));
  EXPECT_FALSE(make_compound_clip({depth_three}, {}, {}, {"three"}, index, 1, std::nullopt));
  // A clip whose compound is missing counts as too deep even at the top.
  EXPECT_FALSE(make_compound_clip({clip_of("m", "compound-missing", 0, 1)}, {}, {}, {"m"}, index, 0, std::nullopt));
}

}  // namespace
}  // namespace fotarium::core::video
