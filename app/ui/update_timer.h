// The body of the thread that wakes the window for the automatic update checks.
#pragma once

#include <chrono>
#include <functional>

namespace fotarium::app::ui {

// The update timer's body: waits until `first_check` (not at all when it has passed), wakes,
// then wakes every hour. `sleep_until` returns false to end the loop (only tests end it).
void run_update_timer(std::chrono::steady_clock::time_point first_check, const std::function<void()>& wake,
                      const std::function<bool(std::chrono::steady_clock::time_point)>& sleep_until = {});

}  // namespace fotarium::app::ui
