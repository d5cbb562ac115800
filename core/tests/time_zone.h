// Running a test under a chosen time zone.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

namespace fotarium::core {

// Sets the process's time zone for the test's lifetime and puts the previous one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* previous = std::getenv("TZ")) previous_ = previous;
    set(zone);
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  static void set(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

// The offset cache of utc_to_local_ms belongs to its thread and does not notice a change
// of zone, so every test of conversions runs on a thread of its own, with an empty cache.
template <typename Body>
void on_fresh_thread(Body body) {
  std::thread(body).join();
}

}  // namespace fotarium::core
