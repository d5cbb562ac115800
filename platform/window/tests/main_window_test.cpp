#include "platform/window/main_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/window/tests/private_display.h"

namespace fotarium::platform::window {
namespace {

// Windows made the way toolkits make them: a UTF-8 title in _NET_WM_NAME or a plain
// WM_NAME, the process id in _NET_WM_PID.
class TestWindows {
 public:
  TestWindows() : display_(XOpenDisplay(nullptr)) {}
  ~TestWindows() {
    if (display_) XCloseDisplay(display_);
  }
  bool ready() const { return display_ != nullptr; }

  Window make(const std::string& title, long pid, bool mapped = true, Window parent = 0, bool utf8_title = true) {
    Window window = XCreateSimpleWindow(display_, parent ? parent : DefaultRootWindow(display_), 10, 10, 100, 80, 0,
                                        0, 0);
    if (utf8_title) {
      XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                      XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    } else {
      XStoreName(display_, window, title.c_str());
    }
    if (pid) {
      XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (mapped) XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }
  // A frame as a window manager makes one, holding no process id of its own.
  Window frame() { return make("", 0); }
  void owned_by(Window window, Window owner) {
    XSetTransientForHint(display_, window, owner);
    XSync(display_, False);
  }
  void destroy(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

TEST(FindMainWindow, OnlyTheVisibleUnownedWindowOfThisProcessWithTheProductTitle) {
  PrivateDisplay display;
  ASSERT_TRUE(display.ready());
  TestWindows windows;
  ASSERT_TRUE(windows.ready());
  const long self = ::getpid();
  Window tool = windows.make("Export", self);
  windows.make("Velporas Fotarium", self + 1);  // another instance
  windows.make("Velporas Fotarium hidden", self, /*mapped=*/false);
  windows.make("velporas fotarium", self);
  windows.make("The Velporas Fotarium", self);
  Window dialog = windows.make("Velporas Fotarium", self);
  windows.owned_by(dialog, tool);
  EXPECT_EQ(find_main_window(), std::nullopt);

  Window main = windows.make("Velporas Fotarium \xe2\x80\x94 Library", self);
  EXPECT_EQ(find_main_window(), main);

  // Inside a window manager's frame, titled the old way.
  windows.destroy(main);
  Window framed = windows.make("Velporas Fotarium", self, true, windows.frame(), /*utf8_title=*/false);
  EXPECT_EQ(find_main_window(), framed);
}

TEST(FindMainWindow, WithoutADisplayThereIsNone) {
  core::ScopedEnv env("DISPLAY", ":4711");
  EXPECT_EQ(find_main_window(), std::nullopt);
}

}  // namespace
}  // namespace fotarium::platform::window
