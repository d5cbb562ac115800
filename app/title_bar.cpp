// The title bar's look on X11: window managers and GTK-based decorations read the
// _GTK_THEME_VARIANT property of a window to draw its frame dark or light. Kept apart
// from the rest of the window because Xlib's macros clash with ordinary names.
#include "app/title_bar.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

namespace fotarium::app {

namespace {

struct X11Window {
  Display* display = nullptr;
  ::Window window = 0;
};

bool x11_window_of(SDL_Window* window, X11Window& out) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  out.display = info.info.x11.display;
  out.window = info.info.x11.window;
  return out.display != nullptr && out.window != 0;
}

}  // namespace

bool set_title_bar_variant(SDL_Window* window, bool dark) {
  X11Window x11;
  if (!x11_window_of(window, x11)) return false;
  Atom variant = XInternAtom(x11.display, "_GTK_THEME_VARIANT", False);
  Atom utf8 = XInternAtom(x11.display, "UTF8_STRING", False);
  const char* value = dark ? "dark" : "light";
  XChangeProperty(x11.display, x11.window, variant, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value), static_cast<int>(std::strlen(value)));
  XFlush(x11.display);
  return true;
}

std::string title_bar_variant(SDL_Window* window) {
  X11Window x11;
  if (!x11_window_of(window, x11)) return {};
  Atom variant = XInternAtom(x11.display, "_GTK_THEME_VARIANT", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(x11.display, x11.window, variant, 0, 16, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 8) {
    value.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return value;
}

}  // namespace fotarium::app
