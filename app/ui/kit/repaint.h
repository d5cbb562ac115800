// Repaint requests: now, or after a delay, from the window's thread or from any worker. The
// event loop sleeps until input arrives, a repaint is requested or the earliest deadline.
#pragma once

#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace fotarium::app::ui::kit {

class Repaint {
 public:
  // `wake` interrupts the event loop's wait; it must be callable from any thread. The thread
  // that sets it is the loop's own: its requests need no wake, the loop reads them itself.
  void set_waker(std::function<void()> wake);
  // A new frame as soon as possible (any thread).
  void request();
  // A new frame at `now + seconds` at the latest (any thread; `now` on the steady clock).
  void request_after(double seconds, double now);
  // Seconds the loop may sleep at `now`: 0 for at once, infinity when nothing is due.
  double wait_seconds(double now) const;
  // The loop starts a frame at `now`: requests due by then are satisfied.
  void frame_started(double now);

 private:
  mutable std::mutex mutex_;
  std::function<void()> wake_;
  std::thread::id loop_thread_;
  bool now_ = true;
  double deadline_ = std::numeric_limits<double>::infinity();
};

}  // namespace fotarium::app::ui::kit
