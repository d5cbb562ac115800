#include "app/ui/update_timer.h"

#include <thread>

namespace fotarium::app::ui {

void run_update_timer(std::chrono::steady_clock::time_point first_check, const std::function<void()>& wake,
                      const std::function<bool(std::chrono::steady_clock::time_point)>& sleep_until) {
  auto sleep = [&](std::chrono::steady_clock::time_point at) {
    if (sleep_until) return sleep_until(at);
    std::this_thread::sleep_until(at);
    return true;
  };
  if (first_check > std::chrono::steady_clock::now() && !sleep(first_check)) return;
  wake();
  for (;;) {
    if (!sleep(std::chrono::steady_clock::now() + std::chrono::hours(1))) return;
    wake();
  }
}

}  // namespace fotarium::app::ui
