// Scroll areas on the window-less harness: wheel turns by their size, the area they reach,
// and the bar.
#include <gtest/gtest.h>

#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui::kit {
namespace {

using testing::UiHarness;

// An area 200 pt high over 40 rows of 30 pt (6 apart), with a second area 60 pt high after
// row 2, from 108 to 168: 1500 pt of content.
class ScrollAreas : public ::testing::Test {
 protected:
  void frame() {
    h.raw_frame([&](Context& c) {
      c.area("page", Layer::background, Rect(0, 0, 400, 600), [&](Ui& ui) {
        ui.scroll_area("outer", 200, [&](Ui& content, Rect) {
          for (int i = 0; i < 40; ++i) {
            Rect r = content.allocate(Vec2(300, 30));
            if (i == 0) outer_top = r.Min.y;
            if (i == 2) {
              content.scroll_area("inner", 60, [&](Ui& inner, Rect) {
                for (int j = 0; j < 10; ++j) {
                  Rect row = inner.allocate(Vec2(200, 20));
                  if (j == 0) {
                    inner_top = row.Min.y;
                    inner_row = row;
                  }
                }
              });
            }
          }
        });
      });
      if (popup_open) {
        c.open_popup(5);
        c.popup(5, Rect(0, 0, 10, 10), 300, [](Ui& m) { m.allocate(Vec2(280, 150)); });
      }
    });
  }
  float outer_offset() const { return -outer_top; }
  void turn(Vec2 delta, WheelUnit unit = WheelUnit::lines, Modifiers mods = {}) {
    h.wheel.push_back({delta, unit, mods});
    frame();
  }

  UiHarness h;
  float outer_top = 0, inner_top = 0;
  Rect inner_row;
  bool popup_open = false;
};

TEST_F(ScrollAreas, ALineIsFiftyPointsAndTouchpadFractionsMoveByTheirShare) {
  h.move_to({100, 185});
  frame();
  frame();
  ASSERT_FLOAT_EQ(outer_offset(), 0);
  struct Step {
    Vec2 delta;
    WheelUnit unit;
    float offset;
  } steps[] = {
      {Vec2(0, -1), WheelUnit::lines, 50},       // one notch towards the user
      {Vec2(0, -0.25f), WheelUnit::lines, 62.5f}, // a touchpad's quarter line
      {Vec2(0, -0.01f), WheelUnit::lines, 63},
      {Vec2(0, 2), WheelUnit::lines, 0},         // back past the top: stops at it
      {Vec2(0, -3.5f), WheelUnit::points, 3.5f},
      {Vec2(0, -9), WheelUnit::pages, 1300},     // stops at the end
  };
  for (const Step& s : steps) {
    turn(s.delta, s.unit);
    frame();
    EXPECT_NEAR(outer_offset(), s.offset, 1e-3) << s.delta.y;
  }
  // Ctrl with the wheel zooms: the area leaves it in the queue for whoever zooms.
  turn(Vec2(0, 1), WheelUnit::lines, {false, true, false, true});
  EXPECT_NEAR(outer_offset(), 1300, 1e-3);
}

TEST_F(ScrollAreas, TheInnermostAreaUnderThePointerTakesTheWheelAndNothingUnderAPopupDoes) {
  h.move_to({100, 10});
  frame();
  frame();
  h.move_to(inner_row.GetCenter());
  frame();
  float inner_start = inner_top;
  turn(Vec2(0, -1));
  frame();
  EXPECT_FLOAT_EQ(outer_offset(), 0);
  EXPECT_FLOAT_EQ(inner_start - inner_top, 50);  // 10 × 20 − 60 = 140 of room

  popup_open = true;
  h.move_to({100, 100});  // over the popup, over the outer area
  frame();
  frame();
  turn(Vec2(0, -1));
  frame();
  EXPECT_FLOAT_EQ(outer_offset(), 0);
}

TEST_F(ScrollAreas, TheBarIsDraggedWhereItIsHeld) {
  frame();
  frame();
  // The grab: 200 × 200 / 1500 high at the top of an 8-pt bar on the right edge.
  float grab_h = 200.0f * 200 / 1500;
  h.move_to({396, grab_h / 2});
  frame();
  h.press();
  frame();
  h.move_to({396, grab_h / 2 + (200 - grab_h) / 2});  // half the travel
  frame();
  frame();
  EXPECT_NEAR(outer_offset(), 650, 0.5);
  h.release();
  frame();
  EXPECT_NEAR(outer_offset(), 650, 0.5);
}

}  // namespace
}  // namespace fotarium::app::ui::kit
