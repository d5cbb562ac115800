#include "core/video/compound.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"
#include "core/video/tests/edit_fixtures.h"

namespace fotarium::core::video {
namespace {

CompoundClip compound_of(std::string id, std::vector<Clip> clips) {
  CompoundClip compound;
  compound.id = std::move(id);
  compound.clips = std::move(clips);
  return compound;
}

std::vector<std::string> ids_and_times(const std::vector<PlacedMarker>& placed) {
  std::vector<std::string> out;
  for (const PlacedMarker& p : placed) out.push_back(p.marker.id + "@" + json_compact_text(json_number(p.time)));
  return out;
}

TEST(CompoundJson, LenientReadingAndKeptKeys) {
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {
      {R"({"id":"compound-1"})", R"({"clips":[],"id":"compound-1","name":"Compound Clip"})"},
      {R"({"id":"compound-1","name":3,"clips":{}})", R"({"clips":[],"id":"compound-1","name":"Compound Clip"})"},
      {R"({"id":"","name":""})", R"({"clips":[],"id":"","name":""})"},
      {R"({"id":"c","clips":[{"id":"a","assetId":"x","in":0,"out":1},{"id":"bad"},{"id":"b","assetId":"x","in":1,"out":2}],)"
       R"("items":[],"markers":[7],"later":{"k":null}})",
       R"({"clips":[{"assetId":"x","id":"a","in":0,"out":1},{"assetId":"x","id":"b","in":1,"out":2}],"id":"c","later":{"k":null},"name":"Compound Clip"})"},
      {R"({"id":"c","items":[{"id":"i","anchor":"a"}],"markers":[{"id":"m","at":1}],"name":"N"})",
       R"({"clips":[],"id":"c","items":[{"anchor":"a","at":0,"id":"i","in":0,"kind":"video","lane":1,"out":0}],"markers":[{"at":1,"id":"m","name":""}],"name":"N"})"},
  };
  for (const Case& c : cases) {
    std::optional<CompoundClip> compound = compound_from_json(*parse_json(c.stored));
    ASSERT_TRUE(compound) << c.stored;
    EXPECT_EQ(json_compact_text(compound_to_json(*compound)), c.written) << c.stored;
    EXPECT_EQ(compound_from_json(compound_to_json(*compound)), compound);
    EXPECT_FALSE(compound->extra.contains("clips"));
  }
  for (const char* refused : {R"({"id":5})", R"({"name":"x"})", "[]"}) {
    EXPECT_FALSE(compound_from_json(*parse_json(refused))) << refused;
  }
}

TEST(CompoundDuration, SumsItsClips) {
  EXPECT_EQ(compound_duration(compound_of("compound-a", {clip_of("1", "x", 0, 4), clip_of("2", "x", 1, 3)})), 6);
  EXPECT_EQ(compound_duration(CompoundClip{}), 0);
  EXPECT_TRUE(is_compound_reference("compound-"));
  EXPECT_FALSE(is_compound_reference("compound"));
  EXPECT_FALSE(is_compound_reference("Compound-x"));
}

TEST(CompoundDepth, NestingMissingAndSelfContaining) {
  CompoundIndex index = compound_index({
      compound_of("compound-plain", {clip_of("1", "x", 0, 1)}),
      compound_of("compound-outer", {clip_of("2", "compound-plain", 0, 1)}),
      compound_of("compound-pair", {clip_of("3", "compound-plain", 0, 1), clip_of("4", "compound-outer", 0, 1)}),
      compound_of("compound-self", {clip_of("5", "compound-self", 0, 1)}),
      compound_of("compound-lost", {clip_of("6", "compound-none", 0, 1)}),
      compound_of("compound-wide", {clip_of("7", "compound-plain", 0, 1), clip_of("8", "compound-plain", 0, 1)}),
  });
  struct Case {
    const char* id;
    int depth;
  };
  for (Case c : {Case{"compound-plain", 1}, Case{"compound-outer", 2}, Case{"compound-pair", 3}, Case{"compound-none", 5},
                 Case{"compound-self", 6}, Case{"compound-lost", 6}, Case{"compound-wide", 2}}) {
    EXPECT_EQ(compound_depth(c.id, index, {}), c.depth) << c.id;
  }
  EXPECT_EQ(compound_depth("compound-plain", {}, {}), 5);
}

// A document can make a long chain of compounds, or cross-link many: the walk stays
// bounded in depth and in work.
TEST(CompoundDepth, HostileNestingEndsQuickly) {
  std::vector<CompoundClip> chain;
  for (int i = 0; i < 5000; ++i) {
    chain.push_back(compound_of("compound-" + std::to_string(i), {clip_of("c", "compound-" + std::to_string(i + 1), 0, 1)}));
  }
  EXPECT_GE(compound_depth("compound-0", compound_index(chain), {}), 5);
  std::vector<CompoundClip> mesh;
  for (int i = 0; i < 60; ++i) {
    std::vector<Clip> clips;
    for (int j = 0; j < 60; ++j) clips.push_back(clip_of("c", "compound-" + std::to_string(j), 0, 1));
    mesh.push_back(compound_of("compound-" + std::to_string(i), clips));
  }
  EXPECT_GE(compound_depth("compound-0", compound_index(mesh), {}), 5);
}

TEST(CompoundIndex, LaterWinsAndUsedIdsFollowNesting) {
  CompoundClip first = compound_of("compound-a", {});
  first.name = "first";
  CompoundClip second = compound_of("compound-a", {clip_of("1", "compound-b", 0, 1)});
  second.name = "second";
  CompoundIndex index = compound_index({first, second, compound_of("compound-b", {clip_of("2", "compound-a", 0, 1)}),
                                        compound_of("compound-unused", {})});
  EXPECT_EQ(index.at("compound-a").name, "second");
  std::unordered_set<std::string> used =
      used_compound_ids({clip_of("t", "compound-a", 0, 1), clip_of("u", "compound-gone", 0, 1)}, index);
  EXPECT_EQ(used, (std::unordered_set<std::string>{"compound-a", "compound-b", "compound-gone"}));
}

TEST(CompoundDefaultName, TheLowestFreeNumber) {
  CompoundClip one = compound_of("compound-1", {});
  one.name = "Compound Clip 1";
  CompoundClip three = compound_of("compound-3", {});
  three.name = "Compound Clip 3";
  CompoundClip plain = compound_of("compound-x", {});
  EXPECT_EQ(compound_default_name(compound_index({one, three, plain})), "Compound Clip 2");
  EXPECT_EQ(compound_default_name({}), "Compound Clip 1");
}

TEST(PlaceMarkersWithCompounds, InnerMarkersAtTheirOuterTimes) {
  CompoundClip inner = compound_of("compound-in", {clip_of("p", "x", 0, 4), clip_of("q", "x", 1, 3)});
  inner.markers = {marker_of("m", "q", 2), marker_of("late", std::nullopt, 5.9)};
  CompoundIndex index = compound_index({inner});
  std::vector<Clip> storyline = {clip_of("k", "compound-in", 0, 6), clip_of("z", "y", 0, 2)};
  std::vector<EditMarker> top = {marker_of("t", std::nullopt, 1)};
  EXPECT_EQ(ids_and_times(place_markers_with_compounds(storyline, {}, top, index, 0)),
            (std::vector<std::string>{"t@1", "m@5", "late@5.9"}));
  // Trimmed to 4.5 s the compound no longer shows the marker at 5 s; at 4.9996 s it does.
  storyline[0].out = 4.5;
  EXPECT_EQ(ids_and_times(place_markers_with_compounds(storyline, {}, top, index, 0)), (std::vector<std::string>{"t@1"}));
  storyline[0].out = 4.9996;
  EXPECT_EQ(ids_and_times(place_markers_with_compounds(storyline, {}, top, index, 0)),
            (std::vector<std::string>{"t@1", "m@4.9996"}));
}

TEST(PlaceMarkersWithCompounds, FourLevelsDownCountFiveDoNot) {
  // compound-1 plays compound-2 … compound-5; each holds a chapter at its start.
  std::vector<CompoundClip> compounds;
  for (int level = 1; level <= 5; ++level) {
    std::vector<Clip> clips = {clip_of("c" + std::to_string(level),
                                       level < 5 ? "compound-" + std::to_string(level + 1) : "x", 0, 1)};
    CompoundClip compound = compound_of("compound-" + std::to_string(level), clips);
    compound.markers = {marker_of("level" + std::to_string(level), std::nullopt, 0.5)};
    compounds.push_back(compound);
  }
  std::vector<PlacedMarker> placed =
      place_markers_with_compounds({clip_of("top", "compound-1", 0, 1)}, {}, {}, compound_index(compounds), 0);
  EXPECT_EQ(ids_and_times(placed), (std::vector<std::string>{"level1@0.5", "level2@0.5", "level3@0.5", "level4@0.5"}));
}

}  // namespace
}  // namespace fotarium::core::video
