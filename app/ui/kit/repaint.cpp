#include "app/ui/kit/repaint.h"

#include <algorithm>

namespace fotarium::app::ui::kit {

void Repaint::set_waker(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
  loop_thread_ = std::this_thread::get_id();
}

void Repaint::request() {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    now_ = true;
    if (std::this_thread::get_id() != loop_thread_) wake = wake_;
  }
  if (wake) wake();
}

void Repaint::request_after(double seconds, double now) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    double at = now + std::max(0.0, seconds);
    if (at >= deadline_) return;
    deadline_ = at;
    if (std::this_thread::get_id() != loop_thread_) wake = wake_;
  }
  // The sleeping loop must learn of the earlier deadline.
  if (wake) wake();
}

double Repaint::wait_seconds(double now) const {
  std::lock_guard lock(mutex_);
  if (now_) return 0;
  return std::max(0.0, deadline_ - now);
}

void Repaint::frame_started(double now) {
  std::lock_guard lock(mutex_);
  now_ = false;
  if (deadline_ <= now) deadline_ = std::numeric_limits<double>::infinity();
}

}  // namespace fotarium::app::ui::kit
