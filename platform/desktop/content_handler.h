// Starting the desktop's default application for a kind of content (a camera's pictures,
// "x-content/image-dcf"), as the user's desktop has it set up: through GIO, which starts the
// program from its launcher's command line as an argument list, never through a shell.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace fotarium::platform::desktop {

struct ContentHandlerFailure {
  bool installed = false;  // a handler was found but could not be started
  std::string reason;      // GIO's message when it was found; empty otherwise
};

// Starts the default handler of `content_type` with no files and returns its display
// name; does not wait for it.
std::expected<std::string, ContentHandlerFailure> start_content_handler(std::string_view content_type);

}  // namespace fotarium::platform::desktop
