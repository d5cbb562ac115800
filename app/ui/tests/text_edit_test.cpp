// The toolkit's text edit and drag-value field on the window-less harness: key sequences with
// the text, caret and selection they leave, the pointer, the input method's composition, Enter
// and Escape, and the value stepper.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/ui/kit/drag_value.h"
#include "app/ui/kit/text_edit.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/widgets/fields.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

constexpr kit::Id kField = 7;

kit::KeyEvent typed(std::string_view text) {
  kit::KeyEvent e;
  e.pressed = true;
  e.text = std::string(text);
  return e;
}

kit::KeyEvent key(kit::Key k, bool ctrl = false, bool shift = false) { return UiHarness::key(k, ctrl, shift); }

struct Field {
  UiHarness h;
  std::string text;
  Response response;
  std::string clipboard;

  explicit Field(std::string start) : text(std::move(start)) {
    h.ctx.input().read_clipboard = [this] { return clipboard; };
    h.ctx.input().write_clipboard = [this](const std::string& s) { clipboard = s; };
  }
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    h.frame([&](kit::Ui& ui) { response = text_field(ui, kField, text, 400, "Name", false); }, std::move(keys));
  }
  // Tab onto the field (which selects everything), then End.
  void focus_at_end() {
    frame();
    frame({key(SDLK_TAB)});
    frame({key(SDLK_END)});
  }
  kit::TextSelection selection() { return kit::text_edit_selection(h.ctx, kField).value_or(kit::TextSelection{}); }
};

TEST(TextEdit, KeySequencesLeaveTheirTextCaretAndSelection) {
  struct Case {
    const char* name;
    std::string start;
    std::vector<kit::KeyEvent> keys;
    std::string clipboard;
    std::string text;
    std::uint32_t caret, anchor;
  };
  const Case cases[] = {
      {"typing", "", {typed("H"), typed("é"), typed("😀"), typed(" ok")}, "", "Hé😀 ok", 10, 10},
      {"arrows move by grapheme cluster", "ae\u0301😀", {key(SDLK_LEFT), key(SDLK_LEFT), key(SDLK_RIGHT)}, "",
       "ae\u0301😀", 4, 4},
      {"Home and End", "hello world", {key(SDLK_HOME), key(SDLK_RIGHT), key(SDLK_END), key(SDLK_LEFT)}, "",
       "hello world", 10, 10},
      {"Ctrl+arrows move by word", "one two three",
       {key(SDLK_LEFT, true), key(SDLK_LEFT, true), key(SDLK_RIGHT, true)}, "", "one two three", 8, 8},
      {"Shift selects and typing replaces the selection", "hello",
       {key(SDLK_HOME), key(SDLK_RIGHT, false, true), key(SDLK_RIGHT, false, true), typed("J")}, "", "Jllo", 1, 1},
      {"Ctrl+Shift+Left selects a word", "one two", {key(SDLK_LEFT, true, true)}, "", "one two", 4, 7},
      {"Left without Shift ends a selection at its start", "one two",
       {key(SDLK_LEFT, true, true), key(SDLK_LEFT)}, "", "one two", 4, 4},
      {"Backspace removes a base with its mark", "xe\u0301", {key(SDLK_BACKSPACE)}, "", "x", 1, 1},
      {"Backspace removes a whole emoji sequence", "x👩‍👩‍👧‍👦", {key(SDLK_BACKSPACE)}, "", "x", 1, 1},
      {"Backspace removes a whole flag", "🇯🇵🇰🇷", {key(SDLK_BACKSPACE)}, "", "🇯🇵", 8, 8},
      {"Delete removes the cluster after the caret", "e\u0301bc", {key(SDLK_HOME), key(SDLK_DELETE)}, "", "bc", 0, 0},
      {"Ctrl+Backspace removes a word", "one two", {key(SDLK_BACKSPACE, true)}, "", "one ", 4, 4},
      {"paste puts a line feed on one line", "x", {key(SDLK_v, true)}, "two\nlines", "xtwo lines", 10, 10},
      {"cut and paste", "abc", {key(SDLK_HOME), key(SDLK_RIGHT, false, true), key(SDLK_x, true), key(SDLK_END),
                                key(SDLK_v, true)}, "", "bca", 3, 3},
      {"typing in a row is one undo step", "", {typed("a"), typed("b"), typed("c"), key(SDLK_z, true)}, "", "", 0, 0},
      {"redo", "", {typed("a"), typed("b"), key(SDLK_z, true), key(SDLK_z, true, true)}, "", "ab", 2, 2},
      {"moving the caret ends an undo step", "",
       {typed("a"), typed("b"), key(SDLK_LEFT), typed("c"), key(SDLK_z, true)}, "", "ab", 1, 1},
      {"select all and delete", "abc", {key(SDLK_a, true), key(SDLK_BACKSPACE)}, "", "", 0, 0},
      {"arrows point the other way in right-to-left text", "\u05E9\u05DC\u05D5\u05DD",
       {key(SDLK_RIGHT), key(SDLK_RIGHT), key(SDLK_LEFT)}, "", "\u05E9\u05DC\u05D5\u05DD", 6, 6},
      {"a single line takes no line feed", "", {typed("a\nb")}, "", "a b", 3, 3},
  };
  for (const Case& c : cases) {
    Field f(c.start);
    f.focus_at_end();
    f.clipboard = c.clipboard;
    f.frame(c.keys);
    EXPECT_EQ(f.text, c.text) << c.name;
    EXPECT_EQ(f.selection(), (kit::TextSelection{c.caret, c.anchor})) << c.name;
  }
}

TEST(TextEdit, TabSelectsEverythingAndCopyTakesTheSelection) {
  Field f("one two");
  f.frame();
  f.frame({key(SDLK_TAB)});
  EXPECT_TRUE(f.response.focused);
  EXPECT_EQ(f.selection(), (kit::TextSelection{7, 0}));
  f.frame({key(SDLK_c, true)});
  EXPECT_EQ(f.clipboard, "one two");
}

TEST(TextEdit, EnterCommitsAndEscapeLetsGoWithoutTakingTheKey) {
  Field f("name");
  f.focus_at_end();
  // Whether the key is still in the queue after the field.
  auto press = [&](kit::Key k) {
    bool left = false;
    f.h.frame([&](kit::Ui& ui) {
      f.response = text_field(ui, kField, f.text, 400, "Name", false);
      left = ui.ctx().input().has_press(k);
    }, {key(k)});
    return left;
  };
  EXPECT_FALSE(press(SDLK_RETURN));
  EXPECT_TRUE(f.response.keyboard_activated);
  EXPECT_TRUE(f.response.lost_focus);
  EXPECT_FALSE(f.h.ctx.interaction().any_focus());

  f.frame({key(SDLK_TAB)});
  EXPECT_TRUE(press(SDLK_ESCAPE));
  EXPECT_TRUE(f.response.lost_focus);
  EXPECT_FALSE(f.response.keyboard_activated);
  EXPECT_EQ(f.text, "name");
}

TEST(TextEdit, ThePointerPlacesTheCaretDragsASelectionAndSelectsWords) {
  Field f("one two three");
  f.frame();
  const kit::text::TextLayout& layout = f.h.ctx.fonts().layout(kit::FontFamily::text, 14, f.text);
  auto x_of = [&](std::uint32_t offset) { return f.response.rect.Min.x + 8 + layout.caret(offset).x; };
  float y = f.response.rect.GetCenter().y;
  auto click = [&](float x) {
    f.h.move_to(Vec2(x, y));
    f.frame();
    f.h.press();
    f.frame();
    f.h.release();
    f.frame();
  };
  click(x_of(13) + 30);
  EXPECT_TRUE(f.response.focused);
  EXPECT_EQ(f.selection(), (kit::TextSelection{13, 13}));
  f.h.time += 1;
  click(x_of(4) + 1);
  EXPECT_EQ(f.selection(), (kit::TextSelection{4, 4}));
  // A drag from the start to the middle of "two".
  f.h.time += 1;
  f.h.move_to(Vec2(x_of(0) - 3, y));
  f.frame();
  f.h.press();
  f.frame();
  f.h.move_to(Vec2(x_of(7) - 1, y));
  f.frame();
  f.h.release();
  f.frame();
  EXPECT_EQ(f.selection(), (kit::TextSelection{7, 0}));
  // A double click selects the word, a third click everything.
  f.h.time += 1;
  click(x_of(5));
  click(x_of(5));
  EXPECT_EQ(f.selection(), (kit::TextSelection{7, 4}));
  click(x_of(5));
  EXPECT_EQ(f.selection(), (kit::TextSelection{13, 0}));
}

TEST(TextEdit, AnInputMethodsCompositionShowsAtTheCaretUntilItIsCommitted) {
  Field f("AB");
  f.focus_at_end();
  f.frame({key(SDLK_LEFT)});
  f.h.ctx.input().text_input_rect.reset();
  f.h.ctx.input().composition = {"\u304B\u306A", 6};
  f.frame();
  // The text is the caller's until the input method commits; the candidate window goes to
  // the caret, after the composed text.
  EXPECT_EQ(f.text, "AB");
  ASSERT_TRUE(f.h.ctx.input().text_input_rect);
  float composed = f.h.ctx.fonts().layout(kit::FontFamily::text, 14, "A\u304B\u306AB").caret(7).x;
  EXPECT_NEAR(f.h.ctx.input().text_input_rect->Min.x, f.response.rect.Min.x + 8 + composed, 1.0f);
  f.h.ctx.input().composition = {};
  f.frame({typed("\u304B\u306A")});
  EXPECT_EQ(f.text, "A\u304B\u306AB");
  EXPECT_EQ(f.selection(), (kit::TextSelection{7, 7}));
  EXPECT_TRUE(f.response.changed);
}

TEST(TextEdit, AChangeFromOutsideMovesTheCaretOntoTheTextAndForgetsTheHistory) {
  Field f("");
  f.focus_at_end();
  f.frame({typed("abcdef")});
  f.text = "xy";
  f.frame({key(SDLK_z, true)});
  EXPECT_EQ(f.text, "xy");
  EXPECT_LE(f.selection().caret, 2u);
}

// The caret does not blink: a focused field lets an idle window sleep.
TEST(TextEdit, AFocusedFieldAsksForNoFrameOfItsOwn) {
  Field f("Hà Nội 東京");
  f.focus_at_end();
  f.frame();
  f.h.ctx.repaint().frame_started(f.h.time);
  f.frame();
  f.frame();
  EXPECT_TRUE(f.response.focused);
  EXPECT_TRUE(std::isinf(f.h.ctx.repaint().wait_seconds(f.h.time)));
}

TEST(ValueStepper, DragsByAQuarterStepPerPointAndTypedValuesLandOnAStep) {
  UiHarness h;
  double value = 1.0;
  auto draw = [&](kit::Ui& ui) { value_stepper(ui, "At least", value, 0.1, {0.0, 2.0}, " s", 1); };
  h.frame(draw);
  // The field sits after the 56-pt "−" button and 4 pt of spacing: 82 × 44 from x = 60.
  float y = 22;
  auto drag = [&](float from, float to) {
    h.time += 1;  // not a double click
    h.move_to({from, y});
    h.frame(draw);
    h.press();
    h.frame(draw);
    h.move_to({to, y});
    h.frame(draw);
    h.release();
    h.frame(draw);
  };
  drag(100, 108);
  EXPECT_NEAR(value, 1.2, 1e-9);
  // Dragging far clamps to the range.
  drag(100, 400);
  EXPECT_NEAR(value, 2.0, 1e-9);
  // A double click types a value; Enter applies it, landing on a whole step.
  h.time += 1;
  for (int i = 0; i < 2; ++i) {
    h.move_to({100, y});
    h.press();
    h.frame(draw);
    h.release();
    h.frame(draw);
  }
  h.frame(draw, {key(SDLK_a, true), typed("0.64 s"), key(SDLK_RETURN)});
  EXPECT_NEAR(value, 0.6, 1e-9);
  EXPECT_EQ(kit::parse_value("\u22120.5", ""), -0.5);
  EXPECT_FALSE(kit::parse_value("abc", " s"));
}

}  // namespace
}  // namespace fotarium::app::ui
