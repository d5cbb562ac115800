// The stand-alone viewer: folders handed to the program by the file manager (a viewer link)
// shown as temporary projects in the culling view, the flags and stars given there kept in
// the folder's viewer-marks file, keeping such a folder as an ordinary project or closing
// it, and the automation commands of the mode.
//
// A viewer link may come from anywhere, a web page included. Only absolute local paths of
// it are ever listed, and a link that the program did not build from its own command line
// waits for the user's yes (`viewer_link_arrived`, `viewer_link_question`).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/runner.h"
#include "app/program_links.h"

namespace fotarium::app {

struct AppState;

// Opens the link's paths: each folder becomes, in order, the library project that holds it
// or a viewer project (reused when open already, else listed and given its kept marks); the
// first folder that opens becomes current in the culling view with the first named file
// selected. Paths that are not absolute local paths are left out.
void viewer_open(AppState& state, const AppUrl& url);

// Writes the current viewer project's marks when the library moved since they were last
// written. A failed write is tried again at the next change and at `viewer_save_marks_at_exit`;
// after `viewer_marks_failures_noticed` failures in a row the user is told.
void viewer_save_marks(AppState& state);
// The last try at exit: writes also when the last try at this revision failed.
void viewer_save_marks_at_exit(AppState& state);
inline constexpr int viewer_marks_failures_noticed = 3;
// Forgets what was last written (a new state, tests).
void viewer_marks_record_reset();

// Turns the viewer project into an ordinary project, with the checks a folder added from the
// sidebar gets, and asks for its scan (subfolders included). Refused: an error notice, and
// the project stays a viewer project. Nothing happens unless the id names a viewer project.
void viewer_add_project(AppState& state, std::string_view project_id);

// Saves the marks of the current viewer project and removes it; "no viewer folder open" when
// the current project is not a viewer project.
std::expected<void, std::string> viewer_close(AppState& state);

// The line `print-viewer` prints: compact JSON with sorted keys.
std::string print_viewer_line(AppState& state);

// Where a link came from: built by this program from its own command-line arguments (the
// file manager started it), or given as a link by anyone else.
enum class LinkOrigin : std::uint8_t { own_arguments, outside };

// A program link that reached the window. Viewer links of the program's own arguments open
// at once; others are kept for the user's answer (the newest replaces an older question).
// False when the text is no viewer link: other readers may take it.
bool viewer_link_arrived(AppState& state, std::string_view link, LinkOrigin origin);
// The folders a waiting link would open, for the question; none when no link waits.
std::optional<std::vector<std::string>> viewer_link_waiting();
// The user's answer: yes opens the waiting link, no drops it.
void viewer_link_answer(AppState& state, bool open);

// The mode's automation table: viewer-open, viewer-add-project, viewer-close, print-viewer.
std::vector<AutomationCommand> viewer_commands();

}  // namespace fotarium::app
