// Where the pointer is and which modifiers are held, asked of the X server itself: while
// another program drags files over the window, the window sees neither pointer motion nor
// keys, so its own idea of both is stale when the files are let go.
#pragma once

#include <optional>

struct SDL_Window;
struct SDL_SysWMmsg;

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

// What a drag-and-drop source tells the window while files are dragged over it (XDND
// client messages, seen through SDL's window-system events): the drag came in, moved (where
// the pointer is, in window pixels, and whether the source asks for a move), left, or was
// let go. SDL itself reports only the dropped files.
struct XdndNotice {
  enum class Kind : unsigned char { enter, position, leave, drop };
  Kind kind = Kind::enter;
  int x = 0;
  int y = 0;
  bool move = false;
};

// None for any other event, or where the window is not an X11 window.
std::optional<XdndNotice> xdnd_notice(SDL_Window* window, const SDL_SysWMmsg* message);

}  // namespace fotarium::app
