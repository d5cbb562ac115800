// The frame's input as the views see it: an ordered queue of key events with modifiers and
// repeats, typed text, wheel turns, dropped files and the pointer. The window fills it from
// SDL before the frame; a view may take a key press out of it before any widget sees the
// press. While a modal surface (a sheet, a popup) holds the keyboard, the key queue answers
// only the code drawn inside that surface.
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

// What one wheel or touchpad movement is measured in. A mouse wheel moves in lines (one per
// notch, fractions from touchpads and high-resolution wheels); pages come from page-wise
// scrolling; points from sources that already measure the distance.
enum class WheelUnit : std::uint8_t { points, lines, pages };

// A scroll step of a wheel line and of a page, in points.
inline constexpr float kWheelLinePoints = 50;
inline constexpr float kWheelPagePoints = 400;

struct WheelEvent {
  // Positive y is the wheel turned away from the user (content moves down, the view up);
  // positive x scrolls towards the left edge.
  Vec2 delta;
  WheelUnit unit = WheelUnit::lines;
  Modifiers modifiers;
  Vec2 points() const {
    float f = unit == WheelUnit::lines ? kWheelLinePoints : unit == WheelUnit::pages ? kWheelPagePoints : 1.0f;
    return Vec2(delta.x * f, delta.y * f);
  }
};

// Items dropped on the window in one drop: their paths as the system gives them (bytes, in
// its order), where the pointer was and which modifiers were held when they were let go.
struct FileDrop {
  std::vector<std::string> paths;
  Vec2 pos;
  bool pos_known = false;
  Modifiers modifiers;
};

// Files being dragged over the window, as far as the window learns of it: where the
// pointer is (when known) and whether letting go would move them rather than copy.
struct DragOver {
  Vec2 pos;
  bool pos_known = false;
  bool move = false;
};

class FrameInput {
 public:
  std::vector<KeyEvent> events;
  std::vector<WheelEvent> wheel;
  std::vector<FileDrop> drops;
  // Kept from frame to frame: set by the window while files are dragged over it.
  std::optional<DragOver> drag_over;
  // The pinch of this frame as a zoom factor (above 1 zooms in); 1 when there was none.
  float zoom = 1;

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

  // The wheel movement of this frame in points, summed over the events that hold neither
  // Ctrl nor Command (those zoom); taken out of the queue when `take` is set.
  Vec2 plain_wheel_points(bool take = false);

  // While held, the key queue is empty to every reader: code drawn outside the surface that
  // holds the keyboard reads nothing, and the keys wait for that surface. The toolkit holds
  // and releases it as drawing leaves and enters surfaces.
  void hold(bool held);
  bool held() const { return held_; }

  // Empties every queue at the end of a frame.
  void clear();

 private:
  bool held_ = false;
  std::vector<KeyEvent> held_events_;
};

}  // namespace fotarium::app::ui::kit
