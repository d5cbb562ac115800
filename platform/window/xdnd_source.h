// The drag source side of the X drag-and-drop protocol (XDND, versions 3 to 5) for a list of
// files: a modal loop on a connection of its own that holds the pointer and the keyboard,
// finds the drop target under the pointer (the first window from the top level down that
// says it is XDND-aware, or the window it names as its proxy), offers the files as
// text/uri-list with the copy action, and answers the target's request for the data.
#pragma once

#include <string>

#include "platform/window/x_connection.h"

namespace fotarium::platform::window {

enum class DropEffect {
  none,  // not dropped: released over no target or one that refused, cancelled with Escape
  copy,  // the target took the files and kept the sources (or performed an action of its own)
  move,  // the target reported a move
};

// Runs the drag until the button is let go or Escape is pressed; `uri_list` is the data,
// "\r\n" after each URI. Windows of this process are never drop targets: its own window
// waits for this loop to end and could not answer.
DropEffect run_xdnd_drag(const XConnection& x, const std::string& uri_list);

}  // namespace fotarium::platform::window
