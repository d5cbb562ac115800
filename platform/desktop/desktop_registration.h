// Registering the program with the desktop: a .desktop file in the user's applications
// folder ($XDG_DATA_HOME/applications, else ~/.local/share/applications), made the default
// application of its types (links of the program's own scheme, picture types) through
// xdg-mime. This is what stands in for the registry keys that register the program.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::platform::desktop {

struct DesktopEntry {
  std::string id;                      // the file's name, "velporas-fotarium.desktop"
  std::string name;                    // what menus show
  std::filesystem::path program;       // the absolute path of the program to start
  std::string field_code;              // what follows the program: "%u", "%F" or nothing
  std::vector<std::string> mime_types; // what it opens, and is made the default for
};

// One argument of an Exec line as the Desktop Entry rules want it: quoted when it holds a
// reserved character, with what must be escaped escaped, "%" doubled, and the backslashes
// of the result escaped once more for the file's string rules.
std::string desktop_exec_argument(std::string_view argument);

// The whole file.
std::string desktop_entry_text(const DesktopEntry& entry);

// Writes the file (replacing an older one) and makes it the default for its types. Fails
// with "The system didn’t accept the registration (error N)." and the system's error
// number, or xdg-mime's exit status.
std::expected<void, std::string> register_desktop_entry(const DesktopEntry& entry);

}  // namespace fotarium::platform::desktop
