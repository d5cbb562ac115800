#include "app/ui/kit/layout.h"

#include <gtest/gtest.h>

namespace fotarium::app::ui::kit {
namespace {

void expect_rect(const Rect& r, float x0, float y0, float x1, float y1) {
  EXPECT_FLOAT_EQ(r.Min.x, x0);
  EXPECT_FLOAT_EQ(r.Min.y, y0);
  EXPECT_FLOAT_EQ(r.Max.x, x1);
  EXPECT_FLOAT_EQ(r.Max.y, y1);
}

TEST(LayoutPlacement, LeftToRightAddsSpacingBetweenItemsOnly) {
  Layout l(Rect(10, 20, 500, 100), Direction::left_to_right, {8, 6});
  expect_rect(l.allocate({50, 32}), 10, 20, 60, 52);
  expect_rect(l.allocate({30, 20}), 68, 20, 98, 40);
  EXPECT_FLOAT_EQ(l.available_width(), 500 - 98 - 8);
}

TEST(LayoutPlacement, RightToLeftStartsAtTheRightEdge) {
  Layout l(Rect(0, 0, 400, 36), Direction::right_to_left, {8, 6});
  expect_rect(l.allocate({88, 32}), 312, 0, 400, 32);   // primary button at the right edge
  expect_rect(l.allocate({56, 32}), 248, 0, 304, 32);   // "Cancel" one spacing to its left
  EXPECT_FLOAT_EQ(l.available_width(), 248 - 8);
}

TEST(LayoutPlacement, ItemsCentredInARowOfGivenHeight) {
  Layout l(Rect(0, 0, 400, 44), Direction::left_to_right, {8, 6});
  l.cross(Align::center, 44);
  expect_rect(l.allocate({40, 32}), 0, 6, 40, 38);
  expect_rect(l.allocate({18, 18}), 48, 13, 66, 31);
  EXPECT_FLOAT_EQ(l.used().Max.y, 44);
}

TEST(LayoutPlacement, WrappingMovesAnItemThatDoesNotFitToTheNextLine) {
  Layout l(Rect(0, 0, 100, 1000), Direction::left_to_right, {6, 6});
  l.wrapping();
  expect_rect(l.allocate({40, 32}), 0, 0, 40, 32);
  expect_rect(l.allocate({40, 32}), 46, 0, 86, 32);
  expect_rect(l.allocate({40, 32}), 0, 38, 40, 70);   // 46 + 6 + 40 > 100
  // An item wider than the whole line still goes on a line of its own.
  expect_rect(l.allocate({150, 20}), 0, 76, 150, 96);
}

TEST(LayoutPlacement, RightToLeftWrapsFromTheRightEdge) {
  Layout l(Rect(0, 0, 100, 1000), Direction::right_to_left, {6, 6});
  l.wrapping();
  l.allocate({60, 20});
  expect_rect(l.allocate({60, 20}), 40, 26, 100, 46);
}

TEST(LayoutPlacement, TopDownAlignsAcrossAndJustifies) {
  Layout centred(Rect(0, 0, 200, 500), Direction::top_down, {8, 6});
  centred.cross(Align::center);
  expect_rect(centred.allocate({100, 20}), 50, 0, 150, 20);
  expect_rect(centred.allocate({40, 10}), 80, 26, 120, 36);

  Layout justified(Rect(0, 0, 200, 500), Direction::top_down, {8, 6});
  justified.justified();
  expect_rect(justified.allocate({100, 20}), 0, 0, 200, 20);
}

TEST(LayoutPlacement, AddSpaceAddsNoItemSpacingOfItsOwn) {
  Layout l(Rect(0, 0, 200, 500), Direction::top_down, {8, 8});
  l.add_space(4);
  expect_rect(l.allocate({10, 10}), 0, 4, 10, 14);   // 4 above the first item, no spacing
  l.add_space(4);
  expect_rect(l.allocate({10, 10}), 0, 26, 10, 36);  // spacing 8 plus the 4
}

}  // namespace
}  // namespace fotarium::app::ui::kit
