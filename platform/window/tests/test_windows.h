// Top-level windows for the window layer's tests, made on a connection of the test's own
// the way toolkits make them: a UTF-8 title in _NET_WM_NAME or a plain WM_NAME, the process
// id in _NET_WM_PID.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace fotarium::platform::window {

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
  // The titles of every window on the screen, any depth, as WM_NAME has them.
  std::vector<std::string> titles() {
    std::vector<std::string> found;
    collect_titles(DefaultRootWindow(display_), found);
    return found;
  }

 private:
  void collect_titles(Window window, std::vector<std::string>& found) {
    char* name = nullptr;
    if (XFetchName(display_, window, &name) && name) {
      found.emplace_back(name);
      XFree(name);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) collect_titles(children[i], found);
    if (children) XFree(children);
  }

  Display* display_;
};

}  // namespace fotarium::platform::window
