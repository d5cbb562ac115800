#include "app/ui/panorama/look.h"

#include <mutex>

namespace fotarium::app::ui {
namespace {

std::mutex pending_look_mutex;
std::optional<LookAngles> pending_look;

}  // namespace

void pending_look_set(const LookAngles& look) {
  std::lock_guard lock(pending_look_mutex);
  pending_look = look;
}

std::optional<LookAngles> pending_look_take() {
  std::lock_guard lock(pending_look_mutex);
  std::optional<LookAngles> taken = pending_look;
  pending_look.reset();
  return taken;
}

}  // namespace fotarium::app::ui
