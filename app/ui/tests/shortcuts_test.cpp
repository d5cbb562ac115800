#include "app/ui/shortcuts.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

namespace fotarium::app::ui {
namespace {

kit::KeyEvent key(kit::Key k, bool ctrl, bool shift, bool alt, bool pressed = true, bool repeat = false) {
  kit::KeyEvent e;
  e.key = k;
  e.pressed = pressed;
  e.repeat = repeat;
  e.modifiers = {alt, ctrl, shift, ctrl};
  return e;
}

TEST(ConsumeShortcut, ModifierRulesOfThePatterns) {
  ModifierPattern ctrl_z{false, false, false, true};
  ModifierPattern ctrl_shift_z{false, false, true, true};
  ModifierPattern plain{};
  ModifierPattern ctrl_alt_shift{true, false, true, true};
  ModifierPattern ctrl_shift{false, false, true, true};
  struct Case {
    kit::KeyEvent event;
    ModifierPattern pattern;
    kit::Key key;
    bool fires;
  } cases[] = {
      {key(SDLK_z, true, true, false), ctrl_z, SDLK_z, true},
      {key(SDLK_z, true, true, false), ctrl_shift_z, SDLK_z, true},
      {key(SDLK_z, true, false, false), ctrl_shift_z, SDLK_z, false},
      {key(SDLK_DELETE, false, true, false), plain, SDLK_DELETE, true},
      {key(SDLK_DELETE, true, false, false), plain, SDLK_DELETE, false},
      {key(SDLK_w, true, true, true), ctrl_alt_shift, SDLK_w, true},
      {key(SDLK_w, true, true, false), ctrl_alt_shift, SDLK_w, false},
      {key(SDLK_w, true, true, true), ctrl_shift, SDLK_w, true},
      {key(SDLK_z, true, false, false, false), ctrl_z, SDLK_z, false},  // a release alone
      {key(SDLK_y, true, false, false), ctrl_z, SDLK_z, false},
  };
  for (const Case& c : cases) {
    kit::FrameInput input;
    input.events = {c.event};
    EXPECT_EQ(consume_shortcut(input, c.pattern, c.key), c.fires);
    EXPECT_EQ(input.events.empty(), c.fires);
  }
}

TEST(ConsumeShortcut, RepeatsCountOnceAndAreAllTakenOut) {
  kit::FrameInput input;
  input.events = {key(SDLK_a, true, false, false), key(SDLK_b, false, false, false),
                  key(SDLK_a, true, false, false, true, true)};
  ModifierPattern ctrl{false, false, false, true};
  EXPECT_TRUE(consume_shortcut(input, ctrl, SDLK_a));
  ASSERT_EQ(input.events.size(), 1u);
  EXPECT_EQ(input.events[0].key, SDLK_b);
  EXPECT_FALSE(consume_shortcut(input, ctrl, SDLK_a));
}

}  // namespace
}  // namespace fotarium::app::ui
