// Sensing and keyboard focus. Widgets register the rectangle they sense under an id every
// frame; which widget the pointer is over is decided from the previous frame's list, where
// the higher layer and, within a layer, the later widget wins, so a widget drawn over another
// (a clear button over a field, a chevron over a row) takes the pointer. Tab and Shift+Tab
// move the focus along the order in which focusable widgets were registered; Space and Enter
// activate the focused widget.
//
// Sheets and popups are keyboard scopes: while one is open, the topmost holds the keyboard.
// Tab cycles through its widgets only, Space and Enter reach only them, and the focus that was
// elsewhere when it opened comes back when it closes. A scope may take Up and Down too (menus).
#pragma once

#include <vector>

#include "app/ui/kit/geometry.h"
#include "app/ui/kit/input.h"

namespace fotarium::app::ui::kit {

// Layers from bottom to top. A sheet and its backdrop sit in `foreground`; toasts stay above.
enum class Layer : std::uint8_t { background = 0, middle, foreground, popup, toast, tooltip };

struct Sense {
  bool click = false;
  bool focus = false;
  bool drag = false;
  bool text = false;  // a text edit: Space and Enter belong to it, not to activation
  static Sense hover() { return {}; }
  // Clickable but never a Tab stop (backdrops).
  static Sense click_only() { return {true, false, false, false}; }
  // Draggable but never a Tab stop (resize handles, scroll bars).
  static Sense drag_only() { return {true, false, true, false}; }
  static Sense click_and_focus() { return {true, true, false, false}; }
  static Sense drag_and_focus() { return {true, true, true, false}; }
  static Sense text_edit() { return {true, true, false, true}; }
};

// The interaction record of one widget in one frame.
struct Response {
  Id id = 0;
  Rect rect;  // the drawn rectangle
  bool enabled = true;
  bool hovered = false;
  bool pressed = false;  // primary button went down on it and is still held
  bool clicked = false;  // released over it after a primary press on it, or keyboard activation
  bool keyboard_activated = false;
  bool secondary_clicked = false;
  bool changed = false;
  bool dragged = false;
  bool focused = false;  // holds keyboard focus and the window has input focus
  bool lost_focus = false;

  void mark_changed() { changed = true; }
  Response& operator|=(const Response& other);
};

struct PointerState {
  Vec2 pos;
  bool known = false;
  bool down[2] = {false, false};      // primary, secondary
  bool went_down[2] = {false, false};
  bool went_up[2] = {false, false};
};

class Interaction {
 public:
  void begin_frame(const PointerState& pointer, FrameInput& input, bool window_focused, double now);
  Response sense(Id id, const Rect& sense_rect, const Rect& rect, Layer layer, Sense sense, bool enabled);
  // A surface that takes the pointer away from lower layers (backdrop, sheet, popup).
  void block(const Rect& rect, Layer layer);
  void end_frame();

  Id focused() const { return focused_; }
  bool any_focus() const { return focused_ != 0; }
  // True when the widget holding the focus is a text edit (as it was drawn last frame).
  bool text_focused() const;
  void request_focus(Id id) { focused_ = id; }
  void clear_focus() { focused_ = 0; }
  // The next focusable widget registered from now on takes the focus (a list moving to the
  // row it has just scrolled into view); `cancel_focus_next` drops a request still open.
  void focus_next_registered() { focus_next_ = true; }
  void cancel_focus_next() { focus_next_ = false; }
  // True once the focused widget has been registered in this frame (a list learns which of
  // its rows holds the focus by asking before and after each row).
  bool focused_drawn() const { return focused_seen_; }

  // Keyboard scopes. Widgets registered between push and pop belong to the scope; the scope
  // registered last in the highest layer in one frame holds the keyboard in the next.
  void push_scope(Id id, Layer layer, bool arrow_keys);
  void pop_scope();
  // The scope that holds the keyboard in this frame, 0 when none does.
  Id active_scope() const { return active_scope_; }
  // True in the frame after a closed scope gave the focus back to `id` (a text edit then
  // keeps its caret and selection as they were).
  bool focus_came_back(Id id) const { return id != 0 && returned_focus_ == id; }
  // True while drawing inside the scope that holds the keyboard, or when none does.
  bool in_active_scope() const;
  // A scope that closed before this frame's keys were handled (a popup closed by a click
  // outside it): it holds nothing any more. Called before `begin_frame`.
  void close_scope(Id id) { closed_scopes_.push_back(id); }
  // The press of `button` in this frame reaches no widget, nor does its drag or release
  // (a click that only closed a popup). Called before `begin_frame`.
  void swallow_press(int button) { swallow_[button] = true; }

  // Scroll areas enclose their content: the innermost one under the pointer takes the wheel.
  void push_scroll_area(Id id) { scroll_stack_.push_back(id); }
  void pop_scroll_area() { scroll_stack_.pop_back(); }
  Id wheel_target() const { return wheel_target_; }

  Id hovered_id() const { return hovered_; }
  // Seconds the pointer has rested on `id`, or -1 when it is not over it.
  double hover_duration(Id id, double now) const;
  const PointerState& pointer() const { return pointer_; }
  bool window_focused() const { return window_focused_; }

 private:
  struct Entry {
    Id id = 0;
    Rect rect;
    Layer layer = Layer::background;
    bool clickable = false;
    bool text = false;
    Id scroll = 0;  // the innermost scroll area it was drawn in
  };
  struct FocusEntry {
    Id id = 0;
    Id scope = 0;
    bool text = false;
  };
  struct Scope {
    Id id = 0;
    Layer layer = Layer::background;
    bool arrow_keys = false;
  };
  const Entry* last_entry(Id id) const;
  const FocusEntry* last_focus_entry(Id id) const;
  const Scope* last_scope(Id id) const;
  void update_scopes();
  void handle_pointer(const PointerState& pointer);
  void handle_keys(FrameInput& input);

  std::vector<Entry> last_, current_;
  std::vector<FocusEntry> focus_order_last_, focus_order_;
  std::vector<Scope> scopes_last_, scopes_;
  std::vector<Id> scope_stack_, scroll_stack_, closed_scopes_;
  // Scopes that hold or held the keyboard, bottom first, each with the focus it took over.
  std::vector<std::pair<Id, Id>> focus_returns_;
  PointerState pointer_;
  bool window_focused_ = true;
  Id hovered_ = 0;
  Id wheel_target_ = 0;
  Id active_[2] = {0, 0};
  Id released_[2] = {0, 0};
  bool swallow_[2] = {false, false};
  bool swallowing_[2] = {false, false};
  Id focused_ = 0;
  Id activate_ = 0;
  Id active_scope_ = 0;
  Id returned_focus_ = 0;
  Id hover_start_id_ = 0;
  double hover_since_ = 0;
  bool focused_seen_ = false;
  bool focus_next_ = false;
};

}  // namespace fotarium::app::ui::kit
