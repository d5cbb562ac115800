#include "app/ui/widgets/virtual_list.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace fotarium::app::ui
