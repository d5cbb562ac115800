// Kept apart from the rest of the window because Xlib's macros clash with ordinary names.
#include "app/x11_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace fotarium::app {

std::optional<PointerQuery> query_x11_pointer(SDL_Window* window) {
  if (window == nullptr) return std::nullopt;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &root_x, &root_y, &x, &y, &mask))
    return std::nullopt;
  return PointerQuery{x, y, (mask & ShiftMask) != 0, (mask & ControlMask) != 0, (mask & Mod1Mask) != 0};
}

}  // namespace fotarium::app
