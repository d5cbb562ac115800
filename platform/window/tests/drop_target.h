// Another program's side of a drag for the window layer's tests: an XDND-aware window inside
// a frame (as a window manager puts it), on a connection and thread of its own, that answers
// as told (take a copy, take a move, refuse), fetches the dropped data, and writes down what
// it was sent. And the user's hand: the pointer and the keyboard through the XTEST extension.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fotarium::platform::window {

struct DropTargetAnswer {
  enum Action { copy, move, refuse } action = copy;
  long version = 5;
  std::function<void(const std::string& data)> on_drop;  // what the program does with the files
  // The window hands its drops to a proxy window of another connection, whose events are
  // written down with "proxy " in front.
  bool via_proxy = false;
};

class DropTarget {
 public:
  DropTarget(int x, int y, int width, int height, DropTargetAnswer answer)
      : answer_(std::move(answer)), thread_([=, this] { run(x, y, width, height); }) {
    std::unique_lock lock(mutex_);
    ready_changed_.wait(lock, [this] { return ready_ != 0; });
  }
  ~DropTarget() {
    stop_ = true;
    thread_.join();
  }
  bool ready() const { return ready_ == 1; }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::string data() const {
    std::lock_guard lock(mutex_);
    return data_;
  }
  std::vector<std::string> offered_types() const {
    std::lock_guard lock(mutex_);
    return types_;
  }
  bool saw(const std::string& event) const {
    auto all = events();
    return std::find(all.begin(), all.end(), event) != all.end();
  }

 private:
  void note(const std::string& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }

  void reply(Display* display, Window to, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window_);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
  }

  void run(int x, int y, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    Display* proxy_display = answer_.via_proxy ? XOpenDisplay(nullptr) : nullptr;
    if (!display || (answer_.via_proxy && !proxy_display)) {
      std::lock_guard lock(mutex_);
      ready_ = -1;
      ready_changed_.notify_all();
      return;
    }
    Window frame = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0);
    window_ = XCreateSimpleWindow(display, frame, 0, 0, width, height, 0, 0, 0);
    Atom version = static_cast<Atom>(answer_.version);
    Atom aware = XInternAtom(display, "XdndAware", False);
    XChangeProperty(display, window_, aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    if (proxy_display) {
      Window proxy = XCreateSimpleWindow(proxy_display, DefaultRootWindow(proxy_display), 0, 0, 1, 1, 0, 0, 0);
      Atom proxy_atom = XInternAtom(proxy_display, "XdndProxy", False);
      for (auto [on, window] : {std::pair{proxy_display, proxy}, std::pair{display, window_}}) {
        XChangeProperty(on, window, proxy_atom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&proxy), 1);
      }
      XChangeProperty(proxy_display, proxy, aware, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&version), 1);
      XSync(proxy_display, False);
    }
    XMapWindow(display, window_);
    XMapWindow(display, frame);
    XSync(display, False);
    {
      std::lock_guard lock(mutex_);
      ready_ = 1;
      ready_changed_.notify_all();
    }
    while (!stop_) {
      bool handled = false;
      for (Display* from : {display, proxy_display}) {
        if (from && XPending(from)) {
          XEvent event;
          XNextEvent(from, &event);
          handle(display, from == proxy_display ? "proxy " : "", event);
          handled = true;
        }
      }
      if (!handled) {
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0},
                         {proxy_display ? ConnectionNumber(proxy_display) : -1, POLLIN, 0}};
        ::poll(fds, 2, 20);
      }
    }
    if (proxy_display) XCloseDisplay(proxy_display);
    XCloseDisplay(display);
  }

  void handle(Display* display, const std::string& via, const XEvent& event) {
    const Atom action = answer_.action == DropTargetAnswer::move ? XInternAtom(display, "XdndActionMove", False)
                                                                 : XInternAtom(display, "XdndActionCopy", False);
    if (event.type == SelectionNotify) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* bytes = nullptr;
      std::string data;
      if (event.xselection.property != None &&
          XGetWindowProperty(display, window_, event.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type,
                             &format, &count, &after, &bytes) == Success && bytes) {
        data.assign(reinterpret_cast<const char*>(bytes), count);
        XFree(bytes);
      }
      {
        std::lock_guard lock(mutex_);
        data_ = data;
      }
      if (answer_.on_drop) answer_.on_drop(data);
      note("finished");
      reply(display, source_, "XdndFinished", 1, answer_.version >= 5 ? static_cast<long>(action) : 0, 0, 0);
      return;
    }
    if (event.type != ClientMessage) return;
    char* name = XGetAtomName(display, event.xclient.message_type);
    std::string message = name ? name : "";
    if (name) XFree(name);
    source_ = static_cast<Window>(event.xclient.data.l[0]);
    if (message == "XdndEnter") {
      note(via + "enter");
      std::lock_guard lock(mutex_);
      for (int i = 2; i < 5; ++i) {
        if (!event.xclient.data.l[i]) continue;
        char* type = XGetAtomName(display, static_cast<Atom>(event.xclient.data.l[i]));
        types_.emplace_back(type ? type : "");
        if (type) XFree(type);
      }
    } else if (message == "XdndPosition") {
      note(via + "position");
      bool accept = answer_.action != DropTargetAnswer::refuse;
      reply(display, source_, "XdndStatus", accept ? 3 : 2, 0, 0, accept ? static_cast<long>(action) : 0);
    } else if (message == "XdndLeave") {
      note(via + "leave");
    } else if (message == "XdndDrop") {
      note(via + "drop");
      XConvertSelection(display, XInternAtom(display, "XdndSelection", False),
                        XInternAtom(display, "text/uri-list", False), XInternAtom(display, "XdndData", False),
                        window_, static_cast<Time>(event.xclient.data.l[2]));
      XFlush(display);
    }
  }

  DropTargetAnswer answer_;
  mutable std::mutex mutex_;
  std::condition_variable ready_changed_;
  int ready_ = 0;
  std::atomic<bool> stop_ = false;
  Window window_ = 0;
  Window source_ = 0;
  std::vector<std::string> events_;
  std::vector<std::string> types_;
  std::string data_;
  std::thread thread_;
};

// The pointer and the keyboard, as the user moves them.
class Hand {
 public:
  Hand() : display_(XOpenDisplay(nullptr)) {}
  ~Hand() {
    if (display_) XCloseDisplay(display_);
  }
  void move(int x, int y) { flush(XTestFakeMotionEvent(display_, -1, x, y, CurrentTime)); }
  void press() { flush(XTestFakeButtonEvent(display_, 1, True, CurrentTime)); }
  void release() { flush(XTestFakeButtonEvent(display_, 1, False, CurrentTime)); }
  void escape() {
    KeyCode key = XKeysymToKeycode(display_, XK_Escape);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    flush(XTestFakeKeyEvent(display_, key, False, CurrentTime));
  }
  // Whether a drag holds the drop selection: it has begun.
  bool drag_begun() { return XGetSelectionOwner(display_, XInternAtom(display_, "XdndSelection", False)) != None; }

 private:
  void flush(int) { XFlush(display_); }
  Display* display_;
};

}  // namespace fotarium::platform::window
