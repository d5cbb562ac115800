// The frame's input as the views see it: an ordered queue of key events with modifiers and
// repeats, typed text and the pointer. The window fills it from SDL before the frame; a view
// may take a key press out of it before any widget sees the press.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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
  // The characters this press typed, if any (UTF-8). Text that an input method commits comes
  // as an event of its own, with no key.
  std::string text;
};

// The input method's text being composed (pre-edit), shown at the caret of the focused text
// edit until it is committed as typed text or dropped.
struct Composition {
  std::string text;        // UTF-8; empty when nothing is being composed
  std::size_t cursor = 0;  // byte offset of the input method's cursor in it
};

class FrameInput {
 public:
  std::vector<KeyEvent> events;

  // Called with each event taken out, so that the window can hide it from Dear ImGui too.
  std::function<void(const KeyEvent&)> on_consumed;

  // Kept from frame to frame: what the input method is composing.
  Composition composition;
  // Set by the focused text edit during the frame: where its caret is (points), for the input
  // method's candidate window. The window reads it after the frame and clears it.
  std::optional<Rect> text_input_rect;
  // The system clipboard's text (the window's; tests put their own).
  std::function<std::string()> read_clipboard;
  std::function<void(const std::string&)> write_clipboard;

  // Removes every event for which `match` holds; true when at least one was removed.
  bool consume_if(const std::function<bool(const KeyEvent&)>& match);
  // Removes the events at these positions of the queue (ascending).
  void consume_at(std::span<const std::size_t> positions);
  // True when a press of `key` with exactly these modifiers is in the queue; takes them out.
  bool key_pressed(Modifiers modifiers, Key key);
  // True when a press of `key` (any modifiers, repeats included) is in the queue; keeps it.
  bool has_press(Key key) const;
  // Presses of `key` in the queue, repeats included, any modifiers.
  int count_presses(Key key) const;
};

}  // namespace fotarium::app::ui::kit
