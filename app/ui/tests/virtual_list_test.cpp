#include "app/ui/widgets/virtual_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

TEST(VirtualRows, TopsAddUpForMixedHeights) {
  auto [tops, total] = row_tops(5, [](std::size_t i) { return i % 2 ? 86.0f : 52.0f; });
  EXPECT_EQ(tops, (std::vector<float>{0, 52, 138, 190, 276}));
  EXPECT_FLOAT_EQ(total, 328);
  auto [none, zero] = row_tops(0, [](std::size_t) { return 40.0f; });
  EXPECT_TRUE(none.empty());
  EXPECT_FLOAT_EQ(zero, 0);
}

TEST(VirtualRows, VisibleRangeEdges) {
  std::vector<float> tops = {0, 40, 80, 120, 160};
  using Range = std::pair<std::size_t, std::size_t>;
  EXPECT_EQ(visible_rows(tops, 0, 100), (Range{0, 3}));
  EXPECT_EQ(visible_rows(tops, 40, 100), (Range{1, 3}));   // top exactly on a row's top
  EXPECT_EQ(visible_rows(tops, 50, 100), (Range{1, 3}));   // top inside a row: that row first
  EXPECT_EQ(visible_rows(tops, 0, 80), (Range{0, 2}));     // a row starting at the bottom edge is not drawn
  EXPECT_EQ(visible_rows(tops, -10, 30), (Range{0, 1}));
  EXPECT_EQ(visible_rows(tops, 130, 200), (Range{3, 5}));  // the last row whole at the end
  EXPECT_EQ(visible_rows({}, 0, 100), (Range{0, 0}));
}

TEST(VirtualRows, OnlyVisibleRowsAreDrawnInOrderAndTheContentKeepsItsHeight) {
  testing::UiHarness h;
  std::vector<std::size_t> drawn;
  auto draw = [&](kit::Ui& ui) {
    drawn.clear();
    virtual_row_list(ui, "files", 160, 100000, [](std::size_t) { return 40.0f; },
                     [&](kit::Ui&, std::size_t i) { drawn.push_back(i); });
  };
  h.frame(draw);
  h.frame(draw);
  EXPECT_EQ(drawn, (std::vector<std::size_t>{0, 1, 2, 3}));
  int empty_calls = 0;
  h.frame([&](kit::Ui& ui) {
    virtual_row_list(ui, "empty", 160, 0, [](std::size_t) { return 40.0f; }, [&](kit::Ui&, std::size_t) { ++empty_calls; });
  });
  EXPECT_EQ(empty_calls, 0);
}

TEST(VirtualRows, UpAndDownMoveTheFocusFromRowToRowAndScrollItIntoView) {
  testing::UiHarness h;
  std::optional<std::size_t> focused, clicked;
  std::vector<std::size_t> drawn;
  auto frame = [&](std::vector<kit::KeyEvent> keys = {}) {
    focused.reset();
    h.frame([&](kit::Ui& ui) {
      drawn.clear();
      virtual_row_list(ui, "rows", 120, 1000, [](std::size_t) { return 30.0f; }, [&](kit::Ui& row, std::size_t i) {
        drawn.push_back(i);
        Response r = row.allocate_and_sense(Vec2(200, 30), kit::Sense::click_and_focus());
        if (r.focused) focused = i;
        if (r.clicked) clicked = i;
      });
    }, std::move(keys));
  };
  frame();
  frame();
  frame({testing::UiHarness::key(SDLK_TAB)});
  frame();
  ASSERT_EQ(focused, 0u);
  struct Step {
    std::vector<SDL_Keycode> keys;
    std::size_t row;
  } steps[] = {
      {{SDLK_UP}, 0},                                   // stays at the first row
      {{SDLK_DOWN}, 1},
      {std::vector<SDL_Keycode>(9, SDLK_DOWN), 10},      // a burst of repeats in one frame
      {{SDLK_UP, SDLK_UP, SDLK_UP}, 7},
  };
  for (const Step& s : steps) {
    std::vector<kit::KeyEvent> keys;
    for (SDL_Keycode k : s.keys) keys.push_back(testing::UiHarness::key(k));
    frame(keys);
    frame();
    EXPECT_EQ(focused, s.row);
    // The focused row is drawn, so it is in view.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), s.row), drawn.end());
  }
  EXPECT_EQ(drawn.front(), 7u);  // scrolled back up just far enough
  frame({testing::UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(clicked, 7u);
  // The end of the list stops the focus.
  frame({kit::KeyEvent{SDLK_DOWN, 0, true, false, {}, ""}});
  for (int i = 0; i < 3; ++i) frame(std::vector<kit::KeyEvent>(400, testing::UiHarness::key(SDLK_DOWN)));
  frame();
  EXPECT_EQ(focused, 999u);
}

}  // namespace
}  // namespace fotarium::app::ui
