// Values that move towards a target over time, one per id. The caller eases the linear
// progress as it needs and asks for a repaint while a value moves. A value not asked for
// during `kForgetAfterFrames` frames is forgotten and starts at its target when seen again.
#pragma once

#include <unordered_map>

#include "app/ui/kit/geometry.h"
#include "app/ui/kit/memory.h"

namespace fotarium::app::ui::kit {

class Animations {
 public:
  // Linear progress in 0..1 towards `target` (1 for true), moving 1/duration per second.
  // A value seen for the first time starts at its target. `moving` tells whether it has not
  // arrived yet.
  float animate_bool(Id id, bool target, float duration, double now, bool* moving = nullptr);
  // A number moving linearly from where it is to `target` in `duration` seconds.
  float animate_value(Id id, float target, float duration, double now, bool* moving = nullptr);
  // Starts frame `frame`; now and then drops the values not seen for a while.
  void begin_frame(std::uint64_t frame);
  std::size_t count() const { return states_.size(); }

 private:
  struct State {
    float value = 0;
    float from = 0;
    float target = 0;
    double start = 0;
    double last = 0;
    std::uint64_t seen = 0;
  };
  State& state(Id id, bool& inserted);
  std::uint64_t frame_ = 0;
  std::unordered_map<Id, State> states_;
};

}  // namespace fotarium::app::ui::kit
