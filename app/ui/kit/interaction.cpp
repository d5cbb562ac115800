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

const Interaction::FocusEntry* Interaction::last_focus_entry(Id id) const {
  for (const FocusEntry& e : focus_order_last_)
    if (e.id == id) return &e;
  return nullptr;
}

bool Interaction::text_focused() const {
  if (!focused_) return false;
  const FocusEntry* f = last_focus_entry(focused_);
  const Entry* e = last_entry(focused_);
  return (f && f->text) || (e && e->text);
}

const Interaction::Scope* Interaction::last_scope(Id id) const {
  for (const Scope& s : scopes_last_)
    if (s.id == id) return &s;
  return nullptr;
}

void Interaction::update_scopes() {
  std::erase_if(scopes_last_, [&](const Scope& s) {
    return std::find(closed_scopes_.begin(), closed_scopes_.end(), s.id) != closed_scopes_.end();
  });
  closed_scopes_.clear();
  // The topmost scope: highest layer, then drawn last.
  const Scope* top = nullptr;
  for (const Scope& s : scopes_last_)
    if (!top || s.layer >= top->layer) top = &s;
  active_scope_ = top ? top->id : 0;

  // Scopes that were not drawn any more have closed: the focus they took over comes back.
  while (!focus_returns_.empty() && !last_scope(focus_returns_.back().first)) {
    focused_ = focus_returns_.back().second;
    returned_focus_ = focused_;
    focus_returns_.pop_back();
  }
  std::erase_if(focus_returns_, [&](const std::pair<Id, Id>& r) { return !last_scope(r.first); });
  if (active_scope_ && (focus_returns_.empty() || focus_returns_.back().first != active_scope_)) {
    focus_returns_.emplace_back(active_scope_, focused_);
  }
  // Nothing outside the scope that holds the keyboard keeps the focus.
  if (active_scope_ && focused_) {
    const FocusEntry* e = last_focus_entry(focused_);
    if (!e || e->scope != active_scope_) focused_ = 0;
  }
}

void Interaction::handle_pointer(const PointerState& pointer) {
  pointer_ = pointer;
  for (int b = 0; b < 2; ++b) {
    // A swallowed press is invisible until its button comes up again.
    if (swallow_[b] && pointer.went_down[b]) swallowing_[b] = true;
    swallow_[b] = false;
    if (swallowing_[b]) {
      bool up = pointer.went_up[b] || !pointer.down[b];
      pointer_.down[b] = pointer_.went_down[b] = pointer_.went_up[b] = false;
      if (up) swallowing_[b] = false;
    }
  }

  // The topmost surface under the pointer in the last frame: highest layer, then latest.
  hovered_ = 0;
  wheel_target_ = 0;
  if (pointer.known) {
    const Entry* best = nullptr;
    for (const Entry& e : last_)
      if (e.rect.Contains(pointer.pos) && (!best || e.layer >= best->layer)) best = &e;
    if (best) {
      hovered_ = best->id;
      wheel_target_ = best->scroll;
    }
  }

  for (int b = 0; b < 2; ++b) {
    released_[b] = 0;
    if (pointer_.went_down[b]) {
      const Entry* e = hovered_ ? last_entry(hovered_) : nullptr;
      active_[b] = e && e->clickable ? hovered_ : 0;
      // A click anywhere takes the keyboard focus away, except on the focused text edit.
      if (b == 0 && !(e && e->text && e->id == focused_)) focused_ = e && e->text ? e->id : 0;
    }
    if (pointer_.went_up[b]) {
      released_[b] = active_[b];
      active_[b] = 0;
    } else if (!pointer_.down[b] && !pointer_.went_down[b]) {
      active_[b] = 0;
    }
  }
}

void Interaction::handle_keys(FrameInput& input) {
  activate_ = 0;
  // The widgets that keys can reach: those of the scope holding the keyboard, or all.
  std::vector<const FocusEntry*> reachable;
  for (const FocusEntry& e : focus_order_last_)
    if (!active_scope_ || e.scope == active_scope_) reachable.push_back(&e);
  auto index_of = [&](Id id) -> std::ptrdiff_t {
    for (std::size_t i = 0; i < reachable.size(); ++i)
      if (reachable[i]->id == id) return static_cast<std::ptrdiff_t>(i);
    return -1;
  };
  auto step = [&](bool backwards) {
    std::ptrdiff_t n = static_cast<std::ptrdiff_t>(reachable.size());
    std::ptrdiff_t at = index_of(focused_);
    std::ptrdiff_t next = at < 0 ? (backwards ? n - 1 : 0) : (backwards ? (at + n - 1) % n : (at + 1) % n);
    focused_ = reachable[static_cast<std::size_t>(next)]->id;
  };

  bool plain_tab = false, shift_tab = false;
  input.consume_if([&](const KeyEvent& e) {
    if (!e.pressed || e.key != SDLK_TAB || e.modifiers.ctrl || e.modifiers.alt) return false;
    (e.modifiers.shift ? shift_tab : plain_tab) = true;
    return true;
  });
  if ((plain_tab || shift_tab) && !reachable.empty()) step(shift_tab);

  // Menus move with Up and Down as well, from the first or the last row when none has focus.
  const Scope* scope = active_scope_ ? last_scope(active_scope_) : nullptr;
  if (scope && scope->arrow_keys) {
    int moves = 0;
    input.consume_if([&](const KeyEvent& e) {
      bool plain = !e.modifiers.ctrl && !e.modifiers.alt && !e.modifiers.shift;
      if (!e.pressed || !plain || (e.key != SDLK_UP && e.key != SDLK_DOWN)) return false;
      moves += e.key == SDLK_DOWN ? 1 : -1;
      return true;
    });
    if (moves != 0 && !reachable.empty()) {
      for (int i = 0; i < std::abs(moves); ++i) step(moves < 0);
    }
  }

  if (focused_ && index_of(focused_) >= 0) {
    const Entry* e = last_entry(focused_);
    bool text = reachable[static_cast<std::size_t>(index_of(focused_))]->text || (e && e->text);
    if (!text) {
      bool activate = input.consume_if([](const KeyEvent& k) {
        return k.pressed && !k.modifiers.ctrl && !k.modifiers.alt &&
               (k.key == SDLK_SPACE || k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER);
      });
      if (activate) activate_ = focused_;
    }
  }
}

void Interaction::begin_frame(const PointerState& pointer, FrameInput& input, bool window_focused, double now) {
  window_focused_ = window_focused;
  if (!closed_scopes_.empty()) update_scopes();
  handle_pointer(pointer);
  if (hovered_ != hover_start_id_) {
    hover_start_id_ = hovered_;
    hover_since_ = now;
  }
  handle_keys(input);
  focused_seen_ = false;
  focus_next_ = false;
  scope_stack_.clear();
  scroll_stack_.clear();
}

void Interaction::push_scope(Id id, Layer layer, bool arrow_keys) {
  scopes_.push_back({id, layer, arrow_keys});
  scope_stack_.push_back(id);
}

void Interaction::pop_scope() {
  if (!scope_stack_.empty()) scope_stack_.pop_back();
}

bool Interaction::in_active_scope() const {
  return !active_scope_ || std::find(scope_stack_.begin(), scope_stack_.end(), active_scope_) != scope_stack_.end();
}

Response Interaction::sense(Id id, const Rect& sense_rect, const Rect& rect, Layer layer, Sense s, bool enabled) {
  Response r;
  r.id = id;
  r.rect = rect;
  r.enabled = enabled;
  bool clickable = enabled && (s.click || s.drag);
  current_.push_back({id, sense_rect, layer, clickable, s.text && enabled, scroll_stack_.empty() ? 0 : scroll_stack_.back()});
  if (enabled && s.focus) {
    focus_order_.push_back({id, scope_stack_.empty() ? 0 : scope_stack_.back(), s.text});
    if (focus_next_) {
      focus_next_ = false;
      focused_ = id;
    }
  }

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

void Interaction::block(const Rect& rect, Layer layer) {
  current_.push_back({0, rect, layer, false, false, scroll_stack_.empty() ? 0 : scroll_stack_.back()});
}

void Interaction::end_frame() {
  // A focused widget that was not drawn this frame gives the focus up.
  if (focused_ && !focused_seen_) focused_ = 0;
  last_.swap(current_);
  current_.clear();
  focus_order_last_.swap(focus_order_);
  focus_order_.clear();
  scopes_last_.swap(scopes_);
  scopes_.clear();
  // A scope not drawn in this frame has closed: its focus comes back for the next frame.
  returned_focus_ = 0;
  update_scopes();
}

double Interaction::hover_duration(Id id, double now) const {
  if (id == 0 || id != hovered_) return -1;
  return now - hover_since_;
}

}  // namespace fotarium::app::ui::kit
