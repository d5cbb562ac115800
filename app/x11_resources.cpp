// Kept apart from the rest of the window because Xlib's macros clash with ordinary names.
#include "app/x11_resources.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xatom.h>

#include <cstdlib>
#include <string>

namespace fotarium::app {

namespace {

Display* as_display(void* d) { return static_cast<Display*>(d); }

std::string resource_string(Display* display) {
  Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The database is read whole, however long it is.
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1 << 24, False, XA_STRING, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && format == 8) {
    text.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return text;
}

}  // namespace

std::optional<XResources> XResources::open() {
  if (!std::getenv("DISPLAY")) return std::nullopt;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::nullopt;
  XrmInitialize();
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
  XFlush(display);
  return XResources(display);
}

XResources::XResources(XResources&& other) noexcept : display_(other.display_) { other.display_ = nullptr; }

XResources& XResources::operator=(XResources&& other) noexcept {
  if (this != &other) {
    if (display_) XCloseDisplay(as_display(display_));
    display_ = other.display_;
    other.display_ = nullptr;
  }
  return *this;
}

XResources::~XResources() {
  if (display_) XCloseDisplay(as_display(display_));
}

int XResources::fd() const { return ConnectionNumber(as_display(display_)); }

bool XResources::take_changes() {
  Display* display = as_display(display_);
  Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
  bool changed = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == PropertyNotify && event.xproperty.atom == property) changed = true;
  }
  return changed;
}

std::optional<double> XResources::xft_dpi() const {
  std::string text = resource_string(as_display(display_));
  if (text.empty()) return std::nullopt;
  XrmDatabase db = XrmGetStringDatabase(text.c_str());
  if (!db) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  std::optional<double> dpi;
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    char* end = nullptr;
    double v = std::strtod(value.addr, &end);
    if (end != value.addr) dpi = v;
  }
  XrmDestroyDatabase(db);
  return dpi;
}

}  // namespace fotarium::app
