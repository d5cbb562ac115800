#include "app/state/activity.h"

#include <gtest/gtest.h>

#include <thread>

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;

TEST(Activity, ProgressIsHeldWithinZeroAndOneAndAnEmptyMessageKeepsTheLastOne) {
  ActivityBoard board;
  int repaints = 0;
  board.repaint = [&] { ++repaints; };
  ActivityHandle h = activity_start(board, "Adding Watermark", "Waiting…", true);
  EXPECT_EQ(h.id, 1u);
  struct Case {
    float fraction;
    std::string message;
    float stored;
    std::string shown;
  } cases[] = {{1.7f, "", 1.0f, "Waiting…"}, {-0.2f, "Starting…", 0.0f, "Starting…"}, {0.25f, "", 0.25f, "Starting…"}};
  for (const Case& c : cases) {
    activity_set_progress(h, c.fraction, c.message);
    ActivitySnapshot s = activity_snapshot(h);
    EXPECT_EQ(s.progress, c.stored) << c.fraction;
    EXPECT_EQ(s.message, c.shown) << c.fraction;
  }
  EXPECT_EQ(repaints, 4) << "the start and every change ask for a frame";
}

TEST(Activity, FinishedActivitiesBecomeNoticesByOutcomeAndRunningOnesStay) {
  ActivityBoard board;
  ActivityHandle running = activity_start(board, "Exporting", "", true);
  ActivityHandle plain = activity_start(board, "Removing Private Info", "", true);
  ActivityHandle named = activity_start(board, "Exporting", "", true);
  ActivityHandle broken = activity_start(board, "Making a Reel", "", true);
  ActivityHandle stopped = activity_start(board, "Copying", "", true);
  activity_finish(plain, ActivityOutcome::done());
  activity_finish(named, ActivityOutcome::done("3 files exported"));
  activity_finish(broken, ActivityOutcome::failed("The disk is full."));
  activity_finish(stopped, ActivityOutcome::cancelled());

  auto finished = activities_collect_finished(board);
  ASSERT_EQ(finished.size(), 4u);
  EXPECT_EQ(finished[0].first, 2u);
  ASSERT_EQ(board.activities.size(), 1u);
  EXPECT_EQ(board.activities[0].id, running.id);
  ASSERT_EQ(board.notices.size(), 3u) << "a cancelled activity leaves without a notice";
  struct Expected {
    const char* key;
    const char* title;
    const char* detail;
    bool error;
  } expected[] = {{"job-2", "Removing Private Info", "", false},
                  {"job-3", "3 files exported", "", false},
                  {"job-4", "Making a Reel", "The disk is full.", true}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(board.notices[i].key, expected[i].key);
    EXPECT_EQ(board.notices[i].title, expected[i].title);
    EXPECT_EQ(board.notices[i].detail, expected[i].detail);
    EXPECT_EQ(board.notices[i].error, expected[i].error);
  }
  // The worker's copy outlives the board's; changing it harms nothing.
  activity_set_message(plain, "late");
  EXPECT_TRUE(activities_collect_finished(board).empty());
}

TEST(Activity, NoticesExpireAfterFourOrEightWholeSecondsAndPostingReplacesTheKey) {
  ActivityBoard board;
  SteadyTime t0 = std::chrono::steady_clock::now();
  auto make = [&](const char* key, bool error, SteadyTime time) {
    Notice n = error ? notice_error(key, "t", "") : notice_info(key, "t", "");
    n.time = time;
    return n;
  };
  board.notices = {make("a", false, t0), make("b", true, t0), make("c", false, t0 + 10s)};
  activities_collect_finished(board, t0 + 3900ms);
  EXPECT_EQ(board.notices.size(), 3u);
  activities_collect_finished(board, t0 + 4s);
  ASSERT_EQ(board.notices.size(), 2u) << "the information notice goes at 4 s";
  EXPECT_EQ(board.notices[0].key, "b");
  EXPECT_EQ(board.notices[1].key, "c") << "a notice made after the clock's reading stays";
  activities_collect_finished(board, t0 + 7999ms);
  EXPECT_EQ(board.notices.size(), 2u);
  activities_collect_finished(board, t0 + 8s);
  EXPECT_EQ(board.notices.size(), 1u);

  board.notices = {make("k", false, t0), make("x", false, t0), make("k", true, t0)};
  notice_post(board, notice_info("k", "new", ""));
  ASSERT_EQ(board.notices.size(), 2u);
  EXPECT_EQ(board.notices[1].title, "new");
}

TEST(Activity, AWorkerThreadUpdatesWhileTheWindowReads) {
  ActivityBoard board;
  ActivityHandle h = activity_start(board, "Copying", "", true);
  std::jthread worker([h] {
    for (int i = 0; i <= 1000; ++i) activity_set_progress(h, i / 1000.0f, "step " + std::to_string(i));
    activity_finish(h, ActivityOutcome::done());
  });
  while (activities_collect_finished(board).empty()) {
    ActivitySnapshot s = activity_snapshot(h);
    EXPECT_GE(s.progress.value_or(0), 0.0f);
  }
  EXPECT_TRUE(board.activities.empty());
}

}  // namespace
}  // namespace fotarium::app
