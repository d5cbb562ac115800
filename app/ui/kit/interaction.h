// Sensing and keyboard focus. Widgets register the rectangle they sense under an id every
// frame; which widget the pointer is over is decided from the previous frame's list, where
// the higher layer and, within a layer, the later widget wins, so a widget drawn over another
// (a clear button over a field, a chevron over a row) takes the pointer. Tab and Shift+Tab
// move the focus along the order in which focusable widgets were registered; Space and Enter
// activate the focused widget.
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
  void request_focus(Id id) { focused_ = id; }
  void clear_focus() { focused_ = 0; }
  // For a text edit: true in the frame after Tab moved the focus onto it, so that the edit
  // takes Dear ImGui's keyboard focus.
  bool take_text_focus_request(Id id);
  // Reports whether a text edit holds Dear ImGui's keyboard focus this frame.
  void note_text_edit(Id id, bool active);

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
  };
  const Entry* last_entry(Id id) const;

  std::vector<Entry> last_, current_;
  std::vector<Id> focus_order_last_, focus_order_;
  PointerState pointer_;
  bool window_focused_ = true;
  Id hovered_ = 0;
  Id active_[2] = {0, 0};
  Id released_[2] = {0, 0};
  Id focused_ = 0;
  Id activate_ = 0;
  Id text_focus_request_ = 0;
  Id hover_start_id_ = 0;
  double hover_since_ = 0;
  bool focused_seen_ = false;
};

}  // namespace fotarium::app::ui::kit
