// Running a test under a chosen time zone, and calendar times worked out by the C library
// to judge conversions by.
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

// Milliseconds since 1970 of a calendar date and time read as UTC, which is also how a
// wall-clock reading is written down; timegm works it out, independently of the code
// under test.
inline double calendar_ms(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return static_cast<double>(timegm(&tm)) * 1000.0 + ms;
}

}  // namespace fotarium::core
