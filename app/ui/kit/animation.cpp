#include "app/ui/kit/animation.h"

#include <algorithm>
#include <cmath>

namespace fotarium::app::ui::kit {

Animations::State& Animations::state(Id id, bool& inserted) {
  auto [it, fresh] = states_.try_emplace(id);
  inserted = fresh;
  it->second.seen = frame_;
  return it->second;
}

void Animations::begin_frame(std::uint64_t frame) {
  frame_ = frame;
  forget_unseen(states_, frame);
}

float Animations::animate_bool(Id id, bool target, float duration, double now, bool* moving) {
  float goal = target ? 1.0f : 0.0f;
  bool inserted = false;
  State& s = state(id, inserted);
  if (inserted || duration <= 0) {
    s.value = goal;
  } else {
    float step = static_cast<float>(std::max(0.0, now - s.last)) / duration;
    s.value = s.value < goal ? std::min(goal, s.value + step) : std::max(goal, s.value - step);
  }
  s.last = now;
  if (moving) *moving = s.value != goal;
  return s.value;
}

float Animations::animate_value(Id id, float target, float duration, double now, bool* moving) {
  bool inserted = false;
  State& s = state(id, inserted);
  if (inserted || duration <= 0) {
    s = State{target, target, target, now, now, frame_};
  } else if (s.target != target) {
    s.from = s.value;
    s.target = target;
    s.start = now;
  }
  double t = duration > 0 ? (now - s.start) / duration : 1.0;
  s.value = t >= 1.0 ? s.target : s.from + (s.target - s.from) * static_cast<float>(std::max(0.0, t));
  s.last = now;
  if (moving) *moving = s.value != s.target;
  return s.value;
}

}  // namespace fotarium::app::ui::kit
