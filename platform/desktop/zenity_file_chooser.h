// zenity's file selection, the file chooser when no desktop portal answers: run as a child
// process with its arguments as they are, and waited for.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/open_dialog.h"

namespace fotarium::platform::desktop {

// Between the paths of a multiple choice. zenity takes only text here, and a path may hold
// any byte but NUL; the record separator is the least likely to stand in a name.
inline constexpr char kZenitySeparator = '\x1e';

// The command line, zenity first.
std::vector<std::string> zenity_arguments(const OpenDialog& dialog);

// zenity's answer; also none when zenity cannot be started.
ChooserAnswer zenity_open_file(const OpenDialog& dialog);

}  // namespace fotarium::platform::desktop
