// Where the pointer is and which modifiers are held, asked of the X server itself: while
// another program drags files over the window, the window sees neither pointer motion nor
// keys, so its own idea of both is stale when the files are let go.
#pragma once

#include <optional>

struct SDL_Window;

namespace fotarium::app {

struct PointerQuery {
  int x = 0;  // in window coordinates (pixels of the window's client area)
  int y = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// None where the window is not an X11 window or the pointer is on another screen.
std::optional<PointerQuery> query_x11_pointer(SDL_Window* window);

}  // namespace fotarium::app
