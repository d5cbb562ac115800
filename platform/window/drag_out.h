// Dragging files out of the window to other programs (a file manager, a mail program): an
// XDND drag (platform/window/xdnd_source.h) that the window's thread waits for, offering the
// files as file:// URIs with the copy action. The caller learns whether they were copied,
// moved away or not dropped at all.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace fotarium::platform::window {

enum class DragOutcome {
  Copied,      // a target took the files, and they are still where they were
  Moved,       // a target reported a move and at least one of the files is gone
  NotDropped,  // no files, a file that is gone, no display, a cancel, or a target that refused
};

// The drag data: each path's file:// URI followed by "\r\n".
std::string uri_list(std::span<const std::filesystem::path> absolute_paths);

// Runs the drag until the button is let go or Escape is pressed. When it is over and the
// button is no longer held, the window the drag started in gets the button's release that
// the drag took from it, at the pointer's place, so that it does not go on dragging.
DragOutcome drag_files_out(std::span<const std::filesystem::path> paths);

}  // namespace fotarium::platform::window
