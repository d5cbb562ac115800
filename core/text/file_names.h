// Checking and cleaning the names of files and folders the program creates or renames.
//
// The Windows rules are kept on purpose (forbidden characters, reserved device names,
// 255 UTF-16 units): files made here often travel to Windows-formatted cards and
// drives. Linux's own limit is kept as well: a name is at most 255 bytes of UTF-8 and
// is never "." or "..".
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace fotarium::core {

// The longest name, in bytes of UTF-8, that a Linux file system takes.
inline constexpr std::size_t max_file_name_bytes = 255;

// A new file or folder name typed by the user: the name unchanged (not trimmed), or the
// sentence saying what is wrong with it. The rules are tried in a fixed order and the
// first that fails speaks: empty, leading white space, a trailing blank or full stop
// (which also refuses "." and ".."), a forbidden character, a control character, a
// reserved device name, more than 255 UTF-16 units, more than 255 bytes.
std::expected<std::string, std::string> validate_file_name(std::string_view name);

// Whether a rename changes the extension, compared after lower-casing: IMG.JPG to
// img.jpg keeps it, to img.png changes it.
bool extensions_differ(std::string_view old_name, std::string_view new_name);

// A title or a name from elsewhere made fit to be a file name: control characters and
// the characters Windows forbids become "-" (tab, line feed and carriage return a
// blank), white space is trimmed, the text is cut to `max_chars` characters and to
// `max_bytes` bytes (never more than 255, always at a character boundary), trimmed
// again, and trailing blanks and full stops go. May be empty: callers have their own
// fallback. Invalid UTF-8 comes out as U+FFFD.
std::string sanitize_file_name(std::string_view text, std::size_t max_chars,
                               std::size_t max_bytes = max_file_name_bytes);

}  // namespace fotarium::core
