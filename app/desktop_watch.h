// What the desktop says about the window's look and size: the light or dark preference (the
// desktop portal's org.freedesktop.appearance color-scheme, else GSettings'
// org.gnome.desktop.interface color-scheme) and the sources of the UI scale (Xft.dpi, GNOME's
// scaling and text scaling factors, GDK_SCALE). Read once at the start and then again only
// when the desktop announces a change (the portal's SettingChanged signal, GSettings' changed
// signal, a new X resource database), on a thread of its own with its own GLib main loop, so
// the window thread neither asks nor waits and an idle window is never woken to look.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/desktop_scale.h"
#include "app/glib_loop_thread.h"

namespace fotarium::app {

struct DesktopReading {
  std::optional<bool> dark;  // none when neither the portal nor GSettings answers
  ScaleSources scale;
  friend bool operator==(const DesktopReading&, const DesktopReading&) = default;
};

class DesktopWatch {
 public:
  // Starts watching; `changed` is called on the watcher's thread after each change of the
  // reading (it asks the window for a frame).
  explicit DesktopWatch(std::function<void()> changed);
  ~DesktopWatch();
  DesktopWatch(const DesktopWatch&) = delete;
  DesktopWatch& operator=(const DesktopWatch&) = delete;

  // Waits at most `timeout` for the first reading; false when it has not come.
  bool wait_first_reading(std::chrono::milliseconds timeout);
  // The latest reading and how many changes led to it (any thread).
  DesktopReading reading() const;
  std::uint64_t generation() const;

 private:
  struct Sources;
  void publish(const DesktopReading& reading);

  std::function<void()> changed_;
  mutable std::mutex mutex_;
  DesktopReading reading_;
  std::uint64_t generation_ = 0;
  std::unique_ptr<Sources> sources_;  // the watcher thread's own
  std::unique_ptr<GLibLoopThread> thread_;  // last: it stops before what it uses goes
};

}  // namespace fotarium::app
