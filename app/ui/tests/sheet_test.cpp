#include "app/ui/sheet.h"

#include <gtest/gtest.h>

#include "app/ui/tests/ui_harness.h"
#include "app/ui/widgets/buttons.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

TEST(SheetGeometry, WidthAndBodyHeightAreClampedToTheScreen) {
  struct Case {
    float width, body, screen_w, screen_h, W, Hb;
  } cases[] = {
      {600, 560, 1280, 900, 600, 560}, {600, 560, 500, 700, 452, 480}, {600, 560, 300, 300, 320, 120},
      {200, 50, 1280, 900, 320, 120},  {600, 560, NAN, NAN, 600, 560}, {100, 10, NAN, NAN, 320, 120},
  };
  for (const Case& c : cases) {
    SheetGeometry g = sheet_geometry(c.width, c.body, Vec2(c.screen_w, c.screen_h));
    EXPECT_FLOAT_EQ(g.width, c.W);
    EXPECT_FLOAT_EQ(g.body_height, c.Hb);
  }
}

TEST(SheetMessage, LinesSplitAtLineFeeds) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(message_lines("First\r\nSecond\n"), (Lines{"First", "Second"}));
  EXPECT_EQ(message_lines("a\n\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(message_lines(""), Lines{});
  EXPECT_EQ(message_lines("one"), Lines{"one"});
}

class SheetFrame : public ::testing::Test {
 protected:
  bool frame(std::vector<kit::KeyEvent> keys = {}, bool with_popup = false) {
    bool close = false;
    h.raw_frame([&](kit::Context& c) {
      close = show_sheet(c, spec, [&](Ui& body) {
        body_rect = text_label(body, "Body text", 14, light_theme_colors.text).rect;
      }, [&](Ui& footer) {
        bool done = false;
        footer_done_button(footer, done);
        done_rect = footer.layout().used();
      });
      if (with_popup) c.popup(99, Rect(0, 0, 10, 10), 100, [](Ui&) {});
    }, std::move(keys));
    return close;
  }
  UiHarness h;
  SheetParams spec{"rename", "Rename", "", 480, kit::rgb(10, 100, 216), 560, 39};
  Rect body_rect, done_rect;
};

TEST_F(SheetFrame, LaidOutCentredWithItsBands) {
  // The sheet's height is known once laid out; it is centred from the next frame on.
  frame();
  frame();
  frame();
  // W = 480 in a 1280-wide screen, centred.
  EXPECT_FLOAT_EQ(body_rect.Min.x, 400 + 24);
  // Header: 16 + 40 (tile) + 16, separator 1, then the body's margin of 24.
  float top = body_rect.Min.y - (16 + 40 + 16 + 1 + 24);
  // Footer row: 12 below the second separator, 36 high, "Done" at its left.
  EXPECT_FLOAT_EQ(done_rect.Min.x, 424);
  float body_h = 24 + body_rect.GetHeight() + 24;  // the label is one line high
  EXPECT_FLOAT_EQ(done_rect.Min.y, top + 72 + 1 + body_h + 1 + 12 + 2);
  // The sheet's whole height: 72 + 1 + body + 1 + 60, centred on the 800-high screen.
  EXPECT_NEAR(top, std::floor((800 - (72 + 1 + body_h + 1 + 60)) / 2), 0.01);
}

TEST_F(SheetFrame, EscapeClosesUnlessAPopupIsOpen) {
  frame();
  EXPECT_FALSE(frame());
  EXPECT_TRUE(frame({UiHarness::key(SDLK_ESCAPE)}));
  h.ctx.open_popup(99);
  frame({}, true);
  // The popup takes the Escape and closes; the sheet stays.
  EXPECT_FALSE(frame({UiHarness::key(SDLK_ESCAPE)}, true));
}

TEST_F(SheetFrame, BackdropClickClosesAndAClickInsideDoesNot) {
  h.move_to({body_rect.Min.x + 5, body_rect.Min.y + 5});
  frame();
  frame();
  h.move_to({body_rect.Min.x + 5, body_rect.Min.y + 5});
  frame();
  h.press();
  EXPECT_FALSE(frame());
  h.release();
  EXPECT_FALSE(frame());
  h.move_to({20, 20});
  frame();
  h.press();
  frame();
  h.release();
  EXPECT_TRUE(frame());
}

}  // namespace
}  // namespace fotarium::app::ui
