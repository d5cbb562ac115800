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

std::optional<XdndNotice> xdnd_notice(SDL_Window* window, const SDL_SysWMmsg* message) {
  if (window == nullptr || message == nullptr || message->subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XEvent& event = message->msg.x11.event;
  if (event.type != ClientMessage) return std::nullopt;
  Display* display = event.xclient.display;
  // Atoms belong to the display; the window's connection lives as long as the program.
  static Display* atoms_for = nullptr;
  static Atom enter = 0, position = 0, leave = 0, drop = 0, move = 0;
  if (atoms_for != display) {
    atoms_for = display;
    enter = XInternAtom(display, "XdndEnter", False);
    position = XInternAtom(display, "XdndPosition", False);
    leave = XInternAtom(display, "XdndLeave", False);
    drop = XInternAtom(display, "XdndDrop", False);
    move = XInternAtom(display, "XdndActionMove", False);
  }
  Atom type = event.xclient.message_type;
  XdndNotice notice;
  if (type == enter) notice.kind = XdndNotice::Kind::enter;
  else if (type == leave) notice.kind = XdndNotice::Kind::leave;
  else if (type == drop) notice.kind = XdndNotice::Kind::drop;
  else if (type == position) notice.kind = XdndNotice::Kind::position;
  else return std::nullopt;
  if (notice.kind != XdndNotice::Kind::position) return notice;
  // The pointer in root coordinates, packed as x << 16 | y.
  long packed = event.xclient.data.l[2];
  int root_x = static_cast<int>((packed >> 16) & 0xFFFF), root_y = static_cast<int>(packed & 0xFFFF);
  notice.move = static_cast<Atom>(event.xclient.data.l[4]) == move;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  ::Window child = 0;
  XTranslateCoordinates(display, DefaultRootWindow(display), info.info.x11.window, root_x, root_y, &notice.x,
                        &notice.y, &child);
  return notice;
}

}  // namespace fotarium::app
