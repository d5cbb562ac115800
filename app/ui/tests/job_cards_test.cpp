// Where the result cards of finished jobs sit and what a press on them asks for, on a
// window-less toolkit context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/ui/job_cards.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

TEST(JobCardGeometry, WidthFollowsNarrowScreensAndStopsAt400) {
  struct Case {
    float left, right, width;
  };
  const std::vector<Case> cases = {
      {0, 300, 268}, {0, 432, 400}, {0, 1920, 400}, {0, 431, 399},
      // The edges are taken on the 1/32-point grid first.
      {0.01f, 300.01f, 268}, {0, 300.02f, 268.03125f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(job_cards_width(c.left, c.right), c.width) << c.left << " " << c.right;
  EXPECT_FLOAT_EQ(job_cards_bottom_offset(0), 52);
  EXPECT_FLOAT_EQ(job_cards_bottom_offset(2), 180);
}

TEST(JobCardGeometry, ThumbnailsAreCroppedAboutTheCentre) {
  struct Case {
    kit::Vec2 texture;
    kit::Vec2 uv0, uv1;
  };
  const float third = (1 - (4.0f / 3) / 2) / 2;  // a 2:1 picture in a 4:3 area
  const std::vector<Case> cases = {
      {{200, 100}, {third, 0}, {1 - third, 1}},
      {{90, 160}, {0, (1 - (90.0f / 160) / (4.0f / 3)) / 2}, {1, (1 + (90.0f / 160) / (4.0f / 3)) / 2}},
      {{64, 48}, {0, 0}, {1, 1}},
      {{0, 48}, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    auto [uv0, uv1] = thumbnail_crop_uv(c.texture, {64, 48});
    EXPECT_NEAR(uv0.x, c.uv0.x, 1e-5) << c.texture.x << "x" << c.texture.y;
    EXPECT_NEAR(uv0.y, c.uv0.y, 1e-5);
    EXPECT_NEAR(uv1.x, c.uv1.x, 1e-5);
    EXPECT_NEAR(uv1.y, c.uv1.y, 1e-5);
  }
  auto [uv0, uv1] = thumbnail_crop_uv({64, 48}, {0, 0});
  EXPECT_EQ(uv1.x - uv0.x, 1);
}

JobResult result(std::string key, std::string title, std::vector<std::filesystem::path> outputs,
                 std::optional<std::filesystem::path> play) {
  return JobResult{std::nullopt, std::move(key), std::move(title), "detail", std::move(outputs), std::move(play)};
}

struct CardsFixture {
  explicit CardsFixture(kit::Vec2 screen = {900, 700}) : h(false, screen) {}
  UiHarness h;
  AppState state;
  std::vector<DrawnCard> drawn;

  void frame(const std::vector<JobResult>& results) {
    h.raw_frame([&](kit::Context& ctx) { drawn = draw_job_cards(state, ctx, results); });
  }
  // Presses and lets go at `at`; the actions of the frame that let go.
  void click(kit::Vec2 at, const std::vector<JobResult>& results) {
    h.move_to(at);
    frame(results);
    h.press();
    frame(results);
    h.release();
    frame(results);
  }
};

TEST(JobCards, StackNewestFirstAboveTheNoticesAtTheScreensWidth) {
  CardsFixture f({300, 700});
  notice_post(f.state.activities, notice_info("a", "A", ""));
  notice_post(f.state.activities, notice_info("b", "B", ""));
  std::vector<JobResult> results = {result("tools-2", "Remove Audio: 1 file", {"/tmp/b.mp4"}, std::nullopt),
                                    result("tools-1", "Optimize Videos: 2 files", {"/tmp/a.mp4"}, "/tmp/a.mp4")};
  f.frame(results);
  f.frame(results);
  ASSERT_EQ(f.drawn.size(), 2u);
  EXPECT_EQ(f.drawn[0].key, "tools-2");
  for (const DrawnCard& card : f.drawn) {
    EXPECT_FLOAT_EQ(card.frame.GetWidth(), 268) << card.key;
    EXPECT_FLOAT_EQ(card.frame.Max.x, 300 - 16);
    EXPECT_GE(card.frame.GetHeight(), 8 + 48 + 6);
  }
  EXPECT_FLOAT_EQ(f.drawn[1].frame.Min.y - f.drawn[0].frame.Max.y, 8);
  EXPECT_FLOAT_EQ(f.drawn[1].frame.Max.y, 700 - (52 + 128));
}

TEST(JobCards, ThumbnailClickPlaysAndCloseAsksToClose) {
  struct Case {
    std::optional<std::filesystem::path> play;
    std::vector<std::filesystem::path> outputs;
    CardAction::Kind kind;
    std::vector<std::filesystem::path> paths;
  };
  const std::vector<Case> cases = {
      {"/tmp/play.mp4", {"/tmp/first.mp4", "/tmp/second.mp4"}, CardAction::Kind::open, {"/tmp/play.mp4"}},
      {std::nullopt, {"/tmp/first.mp4", "/tmp/second.mp4"}, CardAction::Kind::open, {"/tmp/first.mp4"}},
      {std::nullopt, {}, CardAction::Kind::none, {}},
  };
  for (const Case& c : cases) {
    CardsFixture f;
    std::vector<JobResult> results = {result("send-1", "Sent", c.outputs, c.play)};
    f.frame(results);
    f.frame(results);
    ASSERT_EQ(f.drawn.size(), 1u);
    kit::Rect card = f.drawn[0].frame;
    float row_center = card.Min.y + 8 + (card.GetHeight() - 14) / 2;
    f.click({card.Min.x + 10 + 32, row_center}, results);
    ASSERT_EQ(f.drawn.size(), 1u);
    EXPECT_EQ(f.drawn[0].action.kind, c.kind) << c.outputs.size();
    EXPECT_EQ(f.drawn[0].action.paths, c.paths);

    f.click({card.Max.x - 8 - 20, row_center}, results);
    EXPECT_EQ(f.drawn[0].action.kind, CardAction::Kind::close);
  }
}

TEST(JobCards, DraggingTheThumbnailTakesTheOutputsOnceAndItsReleaseOpensNothing) {
  CardsFixture f;
  std::vector<JobResult> results = {result("tools-1", "Optimize Videos: 2 files", {"/tmp/a.mp4", "/tmp/b.mp4"},
                                            "/tmp/a.mp4")};
  f.frame(results);
  f.frame(results);
  kit::Rect card = f.drawn[0].frame;
  kit::Vec2 start(card.Min.x + 10 + 20, card.Min.y + 8 + (card.GetHeight() - 14) / 2);
  f.h.move_to(start);
  f.frame(results);
  f.h.press();
  f.frame(results);
  std::vector<CardAction::Kind> kinds;
  for (float dx : {4.0f, 12.0f, 24.0f, 30.0f}) {
    f.h.move_to({start.x + dx, start.y});
    f.frame(results);
    kinds.push_back(f.drawn[0].action.kind);
    if (kinds.back() == CardAction::Kind::drag) {
      EXPECT_EQ(f.drawn[0].action.paths, (std::vector<std::filesystem::path>{"/tmp/a.mp4", "/tmp/b.mp4"}));
    }
  }
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), CardAction::Kind::drag), 1);
  EXPECT_EQ(kinds.front(), CardAction::Kind::none) << "a small shake is still a click";
  f.h.release();
  f.frame(results);
  EXPECT_EQ(f.drawn[0].action.kind, CardAction::Kind::none);
}

}  // namespace
}  // namespace fotarium::app::ui
