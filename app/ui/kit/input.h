// The frame's input as the views see it: an ordered queue of key events with modifiers and
// repeats, typed text and the pointer. The window fills it from SDL before the frame; a view
// may take a key press out of it before any widget sees the press.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/kit/geometry.h"

namespace fotarium::app::ui::kit {

// Logical keys are SDL keycodes (the key as the keyboard layout names it).
using Key = std::int32_t;

struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool command = false;  // set together with ctrl: Ctrl is the command key here
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyEvent {
  Key key = 0;
  int scancode = 0;  // the physical key, for hiding a consumed press from Dear ImGui
  bool pressed = false;  // true on key down (repeats included), false on key up
  bool repeat = false;
  Modifiers modifiers;
  std::string text;  // the characters this press typed, if any (UTF-8)
};

class FrameInput {
 public:
  std::vector<KeyEvent> events;

  // Called with each event taken out, so that the window can hide it from Dear ImGui too.
  std::function<void(const KeyEvent&)> on_consumed;

  // Removes every event for which `match` holds; true when at least one was removed.
  bool consume_if(const std::function<bool(const KeyEvent&)>& match);
  // True when a press of `key` with exactly these modifiers is in the queue; takes them out.
  bool key_pressed(Modifiers modifiers, Key key);
  // True when a press of `key` (any modifiers, repeats included) is in the queue; keeps it.
  bool has_press(Key key) const;
  // Presses of `key` in the queue, repeats included, any modifiers.
  int count_presses(Key key) const;
};

}  // namespace fotarium::app::ui::kit
