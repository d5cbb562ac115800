// The toasts' expiry and width rules, and the cards on a window-less toolkit context.
#include "app/ui/toasts/toasts.h"

#include <gtest/gtest.h>

#include "app/state/app_state.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

using namespace std::chrono_literals;
using testing::UiHarness;

Notice notice(std::string key, bool error, SteadyTime time, std::string detail = {}) {
  return Notice{std::move(key), "Title of " + key, std::move(detail), time, error};
}

TEST(Toasts, TheRepaintComesAtTheEarliestExpiryPlus30Milliseconds) {
  const SteadyTime now = std::chrono::steady_clock::now();
  struct Case {
    const char* what;
    std::vector<Notice> notices;
    std::optional<double> delay;
  };
  const Case cases[] = {
      {"no notice, no repaint", {}, std::nullopt},
      {"information lives 4 s", {notice("a", false, now)}, 4.03},
      {"an error lives 8 s", {notice("a", true, now)}, 8.03},
      {"the earliest of several", {notice("a", true, now - 1s), notice("b", false, now - 1s)}, 3.03},
      {"an older error can expire first", {notice("a", false, now), notice("b", true, now - 6s)}, 2.03},
      {"past its time: at once", {notice("a", false, now - 10s), notice("b", true, now)}, 0.03},
  };
  for (const Case& c : cases) {
    std::optional<double> delay = toasts_repaint_delay(c.notices, now);
    ASSERT_EQ(delay.has_value(), c.delay.has_value()) << c.what;
    if (delay) {
      EXPECT_NEAR(*delay, *c.delay, 1e-6) << c.what;
    }
  }
  EXPECT_EQ(notice_lifetime(notice("a", false, now)), 4.0);
  EXPECT_EQ(notice_lifetime(notice("a", true, now)), 8.0);
}

TEST(Toasts, TheWidthIsTheWindowLess32AndAtMost380) {
  EXPECT_FLOAT_EQ(toast_width(Rect(0, 0, 1280, 800)), 380);
  EXPECT_FLOAT_EQ(toast_width(Rect(0, 0, 412, 800)), 380);
  EXPECT_FLOAT_EQ(toast_width(Rect(0, 0, 400, 800)), 368);
  // Edges go to the 1/32-point grid first.
  EXPECT_FLOAT_EQ(toast_width(Rect(0.01f, 0, 300.01f, 800)), 268);
}

TEST(Toasts, RemovingAKeyTakesEveryNoticeWithItAndOnlyThose) {
  const SteadyTime now = std::chrono::steady_clock::now();
  std::vector<Notice> notices = {notice("a", false, now), notice("b", true, now), notice("a", true, now),
                                 notice("c", false, now)};
  remove_notices_with_key(notices, "a");
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].key, "b");
  EXPECT_EQ(notices[1].key, "c");
}

class ToastStack : public ::testing::Test {
 protected:
  void frame() { h.raw_frame([&](kit::Context& ctx) { show_toasts(state, ctx); }); }
  void click(Vec2 at) {
    h.move_to(at);
    frame();
    h.press();
    frame();
    h.release();
    frame();
  }
  // The centre of a card's close button: the stack's right edge is 16 pt from the window's,
  // its bottom 52 pt up; a one-line card is 4 + 44 + 4 high, 8 apart.
  Vec2 close_of_card_from_bottom(int index) const {
    return Vec2(1280 - 16 - 24, 800 - 52 - 4 - 22 - static_cast<float>(index) * (52 + 8));
  }
  UiHarness h;
  AppState state;
};

TEST_F(ToastStack, ClosingACardRemovesEveryNoticeWithItsKey) {
  const SteadyTime now = std::chrono::steady_clock::now();
  // Posting never keeps two notices of one key; a list that holds them anyway loses both.
  state.activities.notices = {notice("copy", false, now), notice("save", true, now), notice("copy", false, now)};
  frame();
  frame();
  click(close_of_card_from_bottom(1));  // the middle card: "save"
  ASSERT_EQ(state.activities.notices.size(), 2u);
  EXPECT_EQ(state.activities.notices[0].key, "copy");
  EXPECT_EQ(state.activities.notices[1].key, "copy");
  frame();
  click(close_of_card_from_bottom(1));  // the top card, oldest: "copy"
  EXPECT_TRUE(state.activities.notices.empty());
}

TEST_F(ToastStack, TheStackGrowsUpwardsOldestAtTheTop) {
  const SteadyTime now = std::chrono::steady_clock::now();
  state.activities.notices = {notice("first", false, now), notice("second", false, now)};
  frame();
  frame();
  click(close_of_card_from_bottom(0));
  ASSERT_EQ(state.activities.notices.size(), 1u);
  EXPECT_EQ(state.activities.notices[0].key, "first") << "the newest sits at the bottom";
}

TEST_F(ToastStack, ShownNoticesAskForTheRepaintOfTheirExpiry) {
  state.activities.notices = {notice("a", false, std::chrono::steady_clock::now() - 3s)};
  frame();
  frame();
  h.ctx.repaint().frame_started(h.time);
  frame();
  // About 1 s and 30 ms are left of the notice's 4 s; the frame asks for no repaint sooner.
  double wait = h.ctx.repaint().wait_seconds(h.time);
  EXPECT_GT(wait, 0.9);
  EXPECT_LE(wait, 1.04);
}

}  // namespace
}  // namespace fotarium::app::ui
