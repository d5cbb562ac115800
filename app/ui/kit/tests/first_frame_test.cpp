// Surfaces placed from the previous frame's size are measured before they show: in their
// first frame they paint nowhere visible and sense nothing.
#include <gtest/gtest.h>

#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui::kit {
namespace {

using testing::UiHarness;

TEST(FirstFrame, AChildOfUnknownHeightInACentredRowShowsFromItsSecondFrameInPlace) {
  UiHarness h;
  Rect button;
  bool hidden = false, hovered = false;
  ImDrawList* drawn_into = nullptr;
  ImDrawList* area_list = nullptr;
  auto frame = [&] {
    h.frame([&](Ui& ui) {
      area_list = ui.painter().draw_list();
      ui.child(Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
        row.layout().cross(Align::center, 60);
        row.child(Direction::top_down, Vec2(200, 0), [&](Ui& column) {
          hidden = column.hidden();
          drawn_into = column.painter().draw_list();
          Response r = column.allocate_and_sense(Vec2(100, 20), Sense::click_and_focus());
          column.painter().rect_filled(r.rect, 0, rgb(255, 0, 0));
          button = r.rect;
          hovered = r.hovered;
        });
      });
    });
  };
  h.move_to({50, 30});
  frame();
  EXPECT_TRUE(hidden);
  EXPECT_NE(drawn_into, area_list);
  frame();
  EXPECT_FALSE(hidden);
  EXPECT_EQ(drawn_into, area_list);
  EXPECT_FLOAT_EQ(button.Min.y, 20);  // (60 − 20) / 2
  EXPECT_FALSE(hovered);              // nothing was there to point at in the first frame
  frame();
  EXPECT_TRUE(hovered);
}

TEST(FirstFrame, APopupIsMeasuredThenShownWhereItsSizeSendsIt) {
  UiHarness h;
  Rect row;
  bool hidden = false;
  auto frame = [&] {
    h.raw_frame([&](Context& c) {
      // An anchor near the bottom: the menu goes above it once its height is known.
      c.popup(9, Rect(10, 760, 110, 790), 150, [&](Ui& m) {
        hidden = m.hidden();
        row = m.allocate_and_sense(Vec2(140, 34), Sense::click_and_focus()).rect;
      });
    });
  };
  h.ctx.open_popup(9);
  h.ctx.repaint().frame_started(h.time);
  frame();
  EXPECT_TRUE(hidden);
  EXPECT_EQ(h.ctx.repaint().wait_seconds(h.time), 0);  // the next frame comes at once
  frame();
  EXPECT_FALSE(hidden);
  EXPECT_FLOAT_EQ(row.Max.y, 760 - 4 - 6);  // above the anchor, inside its 6-pt margin
  // Opened again, it is measured again.
  h.ctx.close_popup(9);
  frame();
  h.ctx.open_popup(9);
  frame();
  EXPECT_TRUE(hidden);
}

}  // namespace
}  // namespace fotarium::app::ui::kit
