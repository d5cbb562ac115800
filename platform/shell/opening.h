// Opening web and mail links, files and folders with the user's default applications
// (GIO's default handler for a URI). The operations start their work on a shell thread
// (platform/shell/shell_thread.h) and return at once; they report nothing, and every
// failure is silent.
//
// Nothing is ever run through a shell, and what is handed on is always a URI: a file or
// folder goes as a file:// URI, so a name can never be taken for an option or a command.
// Only folders and regular files are opened, and never a program: an executable, a
// shared object, a script (a text file that may be run, or any type that the desktop
// counts as executable) or a .desktop launcher stays shut.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::platform::shell {

// The link check of open_link: the text without Unicode white space at either end, when it
// begins with "https://" (at least 8 bytes), "http://" or "mailto:" (at least 7 bytes),
// ASCII letters compared without case; none otherwise. The text keeps its own case.
std::optional<std::string> checked_link(std::string_view text);

// Opens a web or mail link that passes the check with the default browser or mail program.
void open_link(std::string_view text);

// Hands one text to the default handler: an absolute path or a file:// URI of a file or
// folder that may be opened, or a link that passes the link check. Anything else is ignored.
void shell_open(std::string_view text);

// Opens a file or folder, made absolute against the current folder, with its default
// application.
void open_with_default_app(const std::filesystem::path& path);

// What shell_open hands to the default handler for `text`, decided on the calling thread:
// the URI, or none when the text is refused. It looks at the file, so it may wait on the
// disk.
std::optional<std::string> uri_to_open(std::string_view text);

}  // namespace fotarium::platform::shell
