// Where a 360° photo is looked at, and the look an automation script asks for: the viewer
// takes a pending look on its next frame, so a script can aim the view without a pointer.
#pragma once

#include <optional>

namespace fotarium::app::ui {

// Degrees: yaw around the vertical axis, pitch up from the horizon, horizontal field of view.
struct LookAngles {
  float yaw = 0;
  float pitch = 0;
  float fov = 90;
  friend bool operator==(const LookAngles&, const LookAngles&) = default;
};

// The process-wide pending look, behind its own lock; a later set replaces an earlier one.
void pending_look_set(const LookAngles& look);
// The pending look, cleared; none when nothing is pending.
std::optional<LookAngles> pending_look_take();

}  // namespace fotarium::app::ui
