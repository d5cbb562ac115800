// Registering the program with the desktop: a .desktop file in the user's applications
// folder ($XDG_DATA_HOME/applications, else ~/.local/share/applications), offered for its
// picture, video and folder types through update-desktop-database, and made the default
// only for the program's own link scheme through xdg-mime.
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

// Writes the file (replacing an older one), updates the folder's type cache and makes the
// entry the default for its x-scheme-handler types only. Fails with "WHAT didn’t accept the
// registration (error N).": "The applications folder" and the system's error number, or
// "update-desktop-database" / "xdg-mime" and its exit status or the error that kept it
// from starting. What was done before the failure stays.
std::expected<void, std::string> register_desktop_entry(const DesktopEntry& entry);

// The types the program opens: its pictures and videos, folders, and its own links.
const std::vector<std::string>& file_type_mime_types();
// "velporas-fotarium.desktop" starting the program with "%U".
DesktopEntry file_types_entry(const std::filesystem::path& program);
// Registers the running program (/proc/self/exe) for file_type_mime_types(). Meant for
// every start outside automation; the caller may drop a failure, as the program works
// without it.
std::expected<void, std::string> register_file_types();

}  // namespace fotarium::platform::desktop
