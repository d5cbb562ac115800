// The program's entry: the one-shot modes (version, self-test, update test), the hand-over
// of program links to the instance already running, the tidying after an update, and the
// main window with the application object.
#pragma once

#include <string>
#include <vector>

namespace fotarium::app {

// The process's arguments after the program's name; the exit code.
int app_main(const std::vector<std::string>& arguments);

// Step 4: the existing files and folders among the arguments (not "--…", no "://") become
// one viewer link that replaces the whole list; otherwise the list as it is.
std::vector<std::string> arguments_with_viewer_link(const std::vector<std::string>& arguments);

}  // namespace fotarium::app
