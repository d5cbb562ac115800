#include "app/ui/kit/interaction.h"

#include <algorithm>

#include <SDL_keycode.h>

namespace fotarium::app::ui::kit {

Response& Response::operator|=(const Response& o) {
  hovered |= o.hovered;
  pressed |= o.pressed;
  clicked |= o.clicked;
  keyboard_activated |= o.keyboard_activated;
  secondary_clicked |= o.secondary_clicked;
  changed |= o.changed;
  dragged |= o.dragged;
  focused |= o.focused;
  lost_focus |= o.lost_focus;
  return *this;
}

const Interaction::Entry* Interaction::last_entry(Id id) const {
  for (auto it = last_.rbegin(); it != last_.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}

void Interaction::begin_frame(const PointerState& pointer, FrameInput& input, bool window_focused, double now) {
  pointer_ = pointer;
  window_focused_ = window_focused;

  // The topmost surface under the pointer in the last frame: highest layer, then latest.
  hovered_ = 0;
  if (pointer.known) {
    const Entry* best = nullptr;
    for (const Entry& e : last_)
      if (e.rect.Contains(pointer.pos) && (!best || e.layer >= best->layer)) best = &e;
    if (best) hovered_ = best->id;
  }
  if (hovered_ != hover_start_id_) {
    hover_start_id_ = hovered_;
    hover_since_ = now;
  }

  for (int b = 0; b < 2; ++b) {
    released_[b] = 0;
    if (pointer.went_down[b]) {
      const Entry* e = hovered_ ? last_entry(hovered_) : nullptr;
      active_[b] = e && e->clickable ? hovered_ : 0;
      // A click anywhere takes the keyboard focus away, except on the focused text edit.
      if (b == 0 && !(e && e->text && e->id == focused_)) focused_ = e && e->text ? e->id : 0;
    }
    if (pointer.went_up[b]) {
      released_[b] = active_[b];
      active_[b] = 0;
    } else if (!pointer.down[b] && !pointer.went_down[b]) {
      active_[b] = 0;
    }
  }

  // Keyboard focus moves along last frame's order of focusable widgets.
  activate_ = 0;
  bool plain_tab = false, shift_tab = false;
  input.consume_if([&](const KeyEvent& e) {
    if (!e.pressed || e.key != SDLK_TAB || e.modifiers.ctrl || e.modifiers.alt) return false;
    (e.modifiers.shift ? shift_tab : plain_tab) = true;
    return true;
  });
  if ((plain_tab || shift_tab) && !focus_order_last_.empty()) {
    auto it = std::find(focus_order_last_.begin(), focus_order_last_.end(), focused_);
    std::size_t n = focus_order_last_.size();
    std::size_t index;
    if (it == focus_order_last_.end()) {
      index = shift_tab ? n - 1 : 0;
    } else {
      std::size_t at = static_cast<std::size_t>(it - focus_order_last_.begin());
      index = shift_tab ? (at + n - 1) % n : (at + 1) % n;
    }
    focused_ = focus_order_last_[index];
    const Entry* e = last_entry(focused_);
    text_focus_request_ = e && e->text ? focused_ : 0;
  }
  if (focused_) {
    const Entry* e = last_entry(focused_);
    if (e && !e->text) {
      bool activate = input.consume_if([](const KeyEvent& k) {
        return k.pressed && !k.modifiers.ctrl && !k.modifiers.alt &&
               (k.key == SDLK_SPACE || k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER);
      });
      if (activate) activate_ = focused_;
    }
  }
  focused_seen_ = false;
}

Response Interaction::sense(Id id, const Rect& sense_rect, const Rect& rect, Layer layer, Sense s, bool enabled) {
  Response r;
  r.id = id;
  r.rect = rect;
  r.enabled = enabled;
  bool clickable = enabled && (s.click || s.drag);
  current_.push_back({id, sense_rect, layer, clickable, s.text && enabled});
  if (enabled && s.focus) focus_order_.push_back(id);

  r.hovered = id == hovered_ && pointer_.known && sense_rect.Contains(pointer_.pos);
  if (!clickable) return r;
  r.pressed = active_[0] == id && pointer_.down[0];
  r.clicked = released_[0] == id && r.hovered;
  r.secondary_clicked = released_[1] == id && r.hovered;
  r.dragged = s.drag && active_[0] == id && pointer_.down[0];
  if (s.focus && focused_ == id) {
    focused_seen_ = true;
    r.focused = window_focused_;
    if (activate_ == id) {
      r.clicked = true;
      r.keyboard_activated = true;
    }
  }
  return r;
}

void Interaction::block(const Rect& rect, Layer layer) { current_.push_back({0, rect, layer, false, false}); }

bool Interaction::take_text_focus_request(Id id) {
  if (text_focus_request_ != id) return false;
  text_focus_request_ = 0;
  return true;
}

void Interaction::note_text_edit(Id id, bool active) {
  if (active) {
    focused_ = id;
    focused_seen_ = true;
  } else if (focused_ == id && text_focus_request_ != id) {
    // Dear ImGui let the edit go (Enter, Escape, a click elsewhere): so does the focus.
    focused_ = 0;
  }
}

void Interaction::end_frame() {
  // A focused widget that was not drawn this frame gives the focus up.
  if (focused_ && !focused_seen_ && text_focus_request_ != focused_) focused_ = 0;
  last_.swap(current_);
  current_.clear();
  focus_order_last_.swap(focus_order_);
  focus_order_.clear();
}

double Interaction::hover_duration(Id id, double now) const {
  if (id == 0 || id != hovered_) return -1;
  return now - hover_since_;
}

}  // namespace fotarium::app::ui::kit
