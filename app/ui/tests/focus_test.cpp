// Keyboard scopes on the window-less harness: a sheet over buttons and a menu over buttons
// hold the keyboard and the pointer as a modal surface must.
#include <gtest/gtest.h>

#include <map>

#include "app/ui/kit/panels.h"
#include "app/ui/kit/text_edit.h"
#include "app/ui/sheet.h"
#include "app/ui/shortcuts.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

// What the widgets of a frame answered, by name.
class Recorded : public ::testing::Test {
 protected:
  virtual void draw(kit::Context& c) = 0;
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    focused.clear();
    h.raw_frame([&](kit::Context& c) { draw(c); }, std::move(keys));
  }
  // Moves there, presses and releases, a frame each.
  void click_at(Vec2 p) {
    h.move_to(p);
    frame();
    h.press();
    frame();
    h.release();
    frame();
  }
  void note(const std::string& name, const Response& r) {
    rects[name] = r.rect;
    if (r.clicked) ++clicks[name];
    if (r.focused) focused = name;
  }
  UiHarness h;
  std::map<std::string, Rect> rects;
  std::map<std::string, int> clicks;
  std::string focused;  // cleared before each frame
};

const SheetParams kRenameSheet{"rename", "Rename", "", 480, kit::rgb(10, 100, 216), 560, 39};

// Three buttons behind, and a sheet with a button in its body and the footer pair.
class SheetOverButtons : public Recorded {
 protected:
  void draw(kit::Context& c) override {
    c.area("behind", kit::Layer::background, c.screen_rect(), [&](Ui& ui) {
      for (const char* name : {"One", "Two", "Three"}) note(name, action_button(ui, no_icon, name, ButtonLook::secondary, true));
      // A view behind the sheet that reads keys itself sees none while the sheet is open.
      for (kit::Key k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_TAB, SDLK_SPACE, SDLK_RETURN})
        if (consume_shortcut(c, {}, k)) ++clicks["keys behind"];
    });
    if (!open) return;
    bool close = show_sheet(c, kRenameSheet, [&](Ui& body) {
      note("Inside", action_button(body, no_icon, "Inside", ButtonLook::secondary, true));
    }, [&](Ui& footer) {
      if (footer_pair) {
        auto [primary, cancel] = sheet_footer_buttons(footer, "Rename", true);
        if (primary) ++clicks["Rename"];
        return;
      }
      for (const char* name : {"Rename", "Cancel"}) note(name, action_button(footer, no_icon, name, ButtonLook::secondary, true));
    });
    if (close) open = false;
  }
  int behind_clicks() { return clicks["One"] + clicks["Two"] + clicks["Three"] + clicks["keys behind"]; }

  bool open = false;
  bool footer_pair = false;
};

TEST_F(SheetOverButtons, KeysNeverReachWhatIsBehindAndFocusComesBack) {
  frame();
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_TAB)});
  ASSERT_EQ(focused, "Two");
  open = true;
  frame();
  frame();
  EXPECT_EQ(focused, "");  // the sheet took the focus over

  // Tab cycles through the sheet's three buttons only: the backdrop is no stop.
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i) {
    frame({UiHarness::key(SDLK_TAB)});
    frame();
    order.push_back(focused);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Inside", "Rename", "Cancel", "Inside"}));
  frame({UiHarness::key(SDLK_TAB, false, true)});
  frame();
  EXPECT_EQ(focused, "Cancel");

  // Arrows, Shift+Tab, Space and Enter, in one frame and one by one.
  std::vector<kit::KeyEvent> keys;
  for (kit::Key k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}) keys.push_back(UiHarness::key(k));
  frame(keys);
  for (kit::Key k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}) frame({UiHarness::key(k)});
  frame({UiHarness::key(SDLK_TAB, false, true)});  // back to Rename
  frame({UiHarness::key(SDLK_TAB, false, true)});  // and to Inside
  frame({UiHarness::key(SDLK_SPACE)});
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(behind_clicks(), 0);
  EXPECT_EQ(clicks["Inside"], 2);
  EXPECT_EQ(clicks["Rename"], 0);

  // A click on the backdrop over a button behind closes the sheet and presses nothing.
  click_at(rects["One"].GetCenter());
  EXPECT_FALSE(open);
  frame();
  EXPECT_EQ(behind_clicks(), 0);
  // The focus is where it was before the sheet opened.
  EXPECT_EQ(focused, "Two");
  frame({UiHarness::key(SDLK_SPACE)});
  EXPECT_EQ(clicks["Two"], 1);
}

TEST_F(SheetOverButtons, EnterWithNothingFocusedPressesThePrimaryButtonOfTheSheetOnly) {
  footer_pair = true;
  frame();
  open = true;
  frame();
  frame();
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(clicks["Rename"], 1);
  EXPECT_EQ(behind_clicks(), 0);
  // Escape closes it; the keys go back to the window.
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(open);
  frame();
  frame({UiHarness::key(SDLK_TAB)});
  frame();
  EXPECT_EQ(focused, "One");
}

// A text field and a button behind; a sheet with two text fields and the footer pair.
class SheetWithFieldsOverAField : public Recorded {
 protected:
  void draw(kit::Context& c) override {
    c.area("behind", kit::Layer::background, c.screen_rect(), [&](Ui& ui) {
      note("Behind", text_field(ui, kBehind, behind, 300, "Name", false));
      note("Button", action_button(ui, no_icon, "Button", ButtonLook::secondary, true));
    });
    if (!open) return;
    bool close = show_sheet(c, kRenameSheet, [&](Ui& body) {
      Response r = text_field(body, kFirst, first, 300, "First", false);
      note("First", r);
      if (r.keyboard_activated) ++clicks["First committed"];
      note("Second", text_field(body, kSecond, second, 300, "Second", false));
    }, [&](Ui& footer) {
      auto [primary, cancel] = sheet_footer_buttons(footer, "Rename", true);
      if (primary) ++clicks["Rename"];
    });
    if (close) open = false;
  }
  // The widget that holds the focus after the frame: a field by name, or the footer.
  std::string holder() { return focused.empty() && h.ctx.interaction().focused() != 0 ? "footer" : focused; }
  static kit::KeyEvent typed(std::string text, kit::Key k = 0) {
    kit::KeyEvent e = UiHarness::key(k);
    e.text = std::move(text);
    return e;
  }

  static constexpr kit::Id kBehind = 1, kFirst = 2, kSecond = 3;
  std::string behind = "Behind", first, second;
  bool open = false;
};

TEST_F(SheetWithFieldsOverAField, TypingStaysInTheSheetsFieldsAndTheFieldBehindGetsItsCaretBack) {
  frame();
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_END)});
  ASSERT_EQ(focused, "Behind");
  open = true;
  frame();
  frame();
  EXPECT_EQ(holder(), "");

  // Tab walks the sheet's fields and its footer only.
  std::vector<std::string> order;
  for (int i = 0; i < 5; ++i) {
    frame({UiHarness::key(SDLK_TAB)});
    frame();
    order.push_back(holder());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "footer", "footer", "First"}));

  // Typed text, Space, arrows and Backspace reach the focused field only; Space is a character.
  frame({typed("Zoë"), typed(" ", SDLK_SPACE), typed("Ω"), UiHarness::key(SDLK_LEFT), UiHarness::key(SDLK_BACKSPACE)});
  EXPECT_EQ(first, "ZoëΩ");
  // An input method's composition shows in the sheet's field, its candidate window there too.
  h.ctx.input().composition = {"かな", 3};
  frame();
  ASSERT_TRUE(h.ctx.input().text_input_rect.has_value());
  EXPECT_TRUE(rects["First"].Contains(h.ctx.input().text_input_rect->GetCenter()));
  h.ctx.input().composition = {};
  frame({typed("かな")});
  EXPECT_EQ(first, "ZoëかなΩ");
  EXPECT_EQ(behind, "Behind");
  EXPECT_EQ(clicks["Button"], 0);

  // Enter in a field commits it and presses nothing else; with nothing focused it presses the
  // sheet's primary button.
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(clicks["First committed"], 1);
  EXPECT_EQ(clicks["Rename"], 0);
  EXPECT_TRUE(open);
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(clicks["Rename"], 1);

  // Escape closes the sheet; the field behind has the focus again, its caret where it was.
  frame({UiHarness::key(SDLK_TAB)});
  frame({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(open);
  frame();
  EXPECT_EQ(focused, "Behind");
  EXPECT_EQ(kit::text_edit_selection(h.ctx, kBehind), (kit::TextSelection{6, 6}));
  frame({typed("!")});
  EXPECT_EQ(behind, "Behind!");
  EXPECT_EQ(first, "ZoëかなΩ");
  EXPECT_EQ(clicks["Button"], 0);
}

// A dropdown button that opens a menu of three rows over a button behind.
class MenuOverButtons : public Recorded {
 protected:
  void draw(kit::Context& c) override {
    c.area("behind", kit::Layer::background, c.screen_rect(), [&](Ui& ui) {
      Response opener = dropdown_button(ui, no_icon, "Sort:", "Name", false);
      note("opener", opener);
      c.toggle_popup_on(menu, opener);
      c.popup(menu, opener.rect, 200, [&](Ui& m) {
        for (const char* name : {"Name", "Date", "Size"}) note(name, menu_item(m, no_icon, name, "", false, true, false));
      });
    });
    // A button away from the menu.
    c.area("aside", kit::Layer::background, Rect(700, 500, 900, 560), [&](Ui& ui) {
      note("Below", action_button(ui, no_icon, "Below", ButtonLook::secondary, true));
    });
  }
  kit::Id menu = 77;
};

TEST_F(MenuOverButtons, UpAndDownWalkTheRowsEnterActivatesAndFocusReturnsToTheOpener) {
  frame();
  frame({UiHarness::key(SDLK_TAB)});
  frame();
  ASSERT_EQ(focused, "opener");
  frame({UiHarness::key(SDLK_RETURN)});
  ASSERT_TRUE(h.ctx.popup_open(menu));
  frame();
  frame();
  EXPECT_EQ(focused, "");
  std::vector<std::string> walk;
  for (kit::Key k : {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_UP, SDLK_UP}) {
    frame({UiHarness::key(k)});
    frame();
    walk.push_back(focused);
  }
  EXPECT_EQ(walk, (std::vector<std::string>{"Name", "Date", "Size", "Name", "Size", "Date"}));
  // Tab stays in the menu too.
  frame({UiHarness::key(SDLK_TAB)});
  frame();
  EXPECT_EQ(focused, "Size");
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(clicks["Size"], 1);
  frame();
  EXPECT_FALSE(h.ctx.popup_open(menu));
  frame();
  EXPECT_EQ(focused, "opener");
  EXPECT_EQ(clicks["Below"], 0);
}

TEST_F(MenuOverButtons, AClickOutsideClosesTheMenuAndPressesNothing) {
  frame();
  click_at(rects["opener"].GetCenter());
  ASSERT_TRUE(h.ctx.popup_open(menu));
  frame();
  frame();
  // A click on a button outside the menu only closes the menu.
  h.move_to(rects["Below"].GetCenter());
  frame();
  h.press();
  frame();
  EXPECT_FALSE(h.ctx.popup_open(menu));
  h.release();
  frame();
  frame();
  EXPECT_EQ(clicks["Below"], 0);
  EXPECT_EQ(clicks["Name"] + clicks["Date"] + clicks["Size"], 0);
  // The next click is an ordinary one.
  click_at(rects["Below"].GetCenter());
  EXPECT_EQ(clicks["Below"], 1);
  // A click on the opener while the menu is open closes it, and it stays closed.
  click_at(rects["opener"].GetCenter());
  ASSERT_TRUE(h.ctx.popup_open(menu));
  frame();
  click_at(rects["opener"].GetCenter());
  EXPECT_FALSE(h.ctx.popup_open(menu));
}

TEST(TabStops, ResizeHandlesAndBackdropsAreSkipped) {
  UiHarness h;
  float width = 240;
  int stops = 0;
  kit::Id first = 0;
  auto draw = [&](kit::Context& c) {
    kit::PanelHost host(c, c.screen_rect());
    host.side_panel("side", kit::Edge::left, width, 190, 380, {kit::rgb(236, 236, 238), kit::rgb(226, 226, 228)},
                    [&](Ui& ui) { action_button(ui, no_icon, "Only", ButtonLook::secondary, true); });
  };
  h.raw_frame(draw);
  for (int i = 0; i < 3; ++i) {
    h.raw_frame(draw, {UiHarness::key(SDLK_TAB)});
    if (i == 0) first = h.ctx.interaction().focused();
    if (h.ctx.interaction().focused() == first) ++stops;
  }
  EXPECT_NE(first, 0u);
  EXPECT_EQ(stops, 3);  // the button is the panel's only stop
}

}  // namespace
}  // namespace fotarium::app::ui
