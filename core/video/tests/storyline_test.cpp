#include "core/video/storyline.h"

#include <random>

#include <gtest/gtest.h>

#include "core/video/tests/edit_fixtures.h"
#include "core/video/timing.h"

namespace fotarium::core::video {
namespace {

TEST(StorylineClipAt, TimesNearAnEndBelongToTheNextClip) {
  std::vector<Clip> clips = {clip_of("a", "a", 0, 2), clip_of("b", "a", 10, 13)};
  EXPECT_EQ(storyline_clip_starts(clips), (std::vector<double>{0, 2, 5}));
  EXPECT_EQ(storyline_duration(clips), 5);
  struct Case {
    double t;
    std::size_t index;
    double source;
  };
  for (Case c : {Case{1.999995, 1, 10}, Case{1.9999, 0, 1.9999}, Case{-1, 0, 0}, Case{9, 1, 13}, Case{3.5, 1, 11.5}}) {
    std::optional<StorylinePosition> hit = storyline_clip_at(clips, c.t);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->index, c.index) << c.t;
    EXPECT_DOUBLE_EQ(hit->source_time, c.source) << c.t;
  }
  EXPECT_FALSE(storyline_clip_at({}, 1));
  EXPECT_EQ(storyline_clip_starts({}), std::vector<double>{0});
}

TEST(StorylineClipAt, HalvingGivesTheWalksAnswer) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> length(0, 3);
  std::vector<Clip> clips;
  for (int i = 0; i < 300; ++i) {
    double in = length(random);
    // Some clips play nothing, some play at a speed.
    double out = i % 17 == 0 ? in : in + length(random);
    clips.push_back(clip_of("c" + std::to_string(i), "a", in, out, i % 5 == 0 ? std::optional(1.7) : std::nullopt));
  }
  std::vector<double> starts = storyline_clip_starts(clips);
  std::uniform_real_distribution<double> time(-5, starts.back() + 5);
  std::vector<double> times = {starts[10], starts[10] - 0.00001, starts[10] - 0.000011, starts.back(), std::nan("")};
  for (int i = 0; i < 5000; ++i) times.push_back(time(random));
  for (double t : times) {
    std::optional<StorylinePosition> walked = storyline_clip_at(clips, t);
    std::optional<StorylinePosition> halved = storyline_clip_at(clips, starts, t);
    ASSERT_TRUE(walked && halved);
    EXPECT_EQ(walked->index, halved->index) << t;
    EXPECT_EQ(walked->clip_start, halved->clip_start) << t;
    if (!std::isnan(t)) {
      EXPECT_EQ(walked->source_time, halved->source_time) << t;
    }
  }
}

TEST(StorylineRemoveRange, CutsPiecesAndGivesTheTailAFreshId) {
  std::vector<Clip> clips = {clip_of("a", "a", 0, 4), clip_of("b", "a", 10, 20, 2), clip_of("c", "a", 0, 3)};
  // Removing 2…6 keeps a's head and b's tail (b still has its own id).
  std::vector<Clip> cut = storyline_remove_range(clips, 6, 2);
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_EQ(cut[0].id, "a");
  EXPECT_EQ(cut[0].out, 2);
  EXPECT_EQ(cut[1].id, "b");
  EXPECT_EQ(cut[1].in_, 14);
  EXPECT_DOUBLE_EQ(storyline_duration(cut), 12 - 4);
  // The middle of one clip: head keeps the id, tail gets a fresh one.
  std::vector<Clip> middle = storyline_remove_range(clips, 5, 7);
  ASSERT_EQ(middle.size(), 4u);
  EXPECT_EQ(middle[1].id, "b");
  EXPECT_EQ(middle[1].out, 12);
  EXPECT_EQ(middle[2].in_, 16);
  EXPECT_EQ(middle[2].id.size(), 36u);
  // Slivers of 0.01 s or less go; ranges shorter than 0.01 s, or past the end, change nothing.
  std::vector<Clip> sliver = storyline_remove_range(clips, 0.005, 3);
  EXPECT_EQ(sliver.front().in_, 3);
  EXPECT_EQ(storyline_remove_range(clips, 1, 1.005), clips);
  EXPECT_EQ(storyline_remove_range(clips, 20, 30), clips);
  // From a negative time the cut starts at 0; clips touching the range stay whole.
  std::vector<Clip> front = storyline_remove_range(clips, -3, 4);
  ASSERT_EQ(front.size(), 2u);
  EXPECT_EQ(front[0], clips[1]);
}

}  // namespace
}  // namespace fotarium::core::video
