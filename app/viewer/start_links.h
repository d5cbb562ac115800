// What the program does with links and the desktop when it starts: the viewer link it built
// from its own command line (trusted, unlike a link given to it as text), the pending link
// taken up once the window runs, and the registration with the desktop as a handler of
// pictures, videos, folders and the program's link scheme.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace fotarium::app {

struct AppState;
class ThreadSet;

// Notes the viewer link that the program built from its own arguments.
void note_own_viewer_link(std::string link);
// Whether the link is the one the program built from its own arguments.
bool is_own_viewer_link(std::string_view link);

// Takes up the link kept at start and those handed over by later instances since the last
// frame: a viewer link opens at once when this program built it from its own arguments,
// else after the user's yes; an import link opens the import sheet in place of any open
// sheet. Called from the frame logic; true when an import link arrived, so that the window
// comes to the front.
bool take_up_pending_link(AppState& state);

// Listens on the user's link socket for links of later instances, waking the window with
// `wake` for each; nothing when the runtime folder is unknown or another instance listens.
// Whether it listens.
bool start_link_listener(std::function<void()> wake);
// Stops listening and removes the socket (at exit).
void stop_link_listener();

using Registrar = std::function<std::expected<void, std::string>()>;
// Registers the program with the desktop on a thread of `threads`, outside automation only;
// a failure is written to standard error and otherwise dropped, as the program works without
// it. Whether a registration was started.
bool register_with_desktop_at_start(ThreadSet& threads, bool automation, Registrar registrar);

}  // namespace fotarium::app
