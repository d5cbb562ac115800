#include "app/ui/kit/input.h"

#include <algorithm>

namespace fotarium::app::ui::kit {

void FrameInput::hold(bool held) {
  if (held == held_) return;
  if (held) {
    held_events_ = std::move(events);
    events.clear();
  } else {
    events = std::move(held_events_);
    held_events_.clear();
  }
  held_ = held;
}

bool FrameInput::consume_if(const std::function<bool(const KeyEvent&)>& match) {
  bool any = false;
  auto kept = std::stable_partition(events.begin(), events.end(), [&](const KeyEvent& e) { return !match(e); });
  for (auto it = kept; it != events.end(); ++it) {
    any = true;
    if (on_consumed) on_consumed(*it);
  }
  events.erase(kept, events.end());
  return any;
}

void FrameInput::consume_at(std::span<const std::size_t> positions) {
  std::vector<KeyEvent> kept;
  kept.reserve(events.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (next < positions.size() && positions[next] == i) {
      ++next;
      if (on_consumed) on_consumed(events[i]);
    } else {
      kept.push_back(std::move(events[i]));
    }
  }
  events = std::move(kept);
}

bool FrameInput::key_pressed(Modifiers modifiers, Key key) {
  return consume_if([&](const KeyEvent& e) { return e.pressed && e.key == key && e.modifiers == modifiers; });
}

bool FrameInput::has_press(Key key) const {
  return std::any_of(events.begin(), events.end(), [&](const KeyEvent& e) { return e.pressed && e.key == key; });
}

int FrameInput::count_presses(Key key) const {
  return static_cast<int>(
      std::count_if(events.begin(), events.end(), [&](const KeyEvent& e) { return e.pressed && e.key == key; }));
}

Vec2 FrameInput::plain_wheel_points(bool take) {
  Vec2 sum(0, 0);
  auto plain = [](const WheelEvent& w) { return !w.modifiers.ctrl && !w.modifiers.command; };
  for (const WheelEvent& w : wheel) {
    if (!plain(w)) continue;
    Vec2 p = w.points();
    sum.x += p.x;
    sum.y += p.y;
  }
  if (take) std::erase_if(wheel, plain);
  return sum;
}

void FrameInput::clear() {
  events.clear();
  held_events_.clear();
  wheel.clear();
  drops.clear();
  zoom = 1;
  held_ = false;
}

}  // namespace fotarium::app::ui::kit
