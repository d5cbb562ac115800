// The words of a failed copy, move or rename of a file: a short lower-case reason for the
// system's error number, the sentence naming a folder that cannot be written, and the
// sentence of a failed move. The reasons and sentences use the plain apostrophe; a folder
// named inside a sentence stands between “ and ”.
//
// Error codes are the system's error numbers (errno); ECANCELED stands for a copy that
// was asked to stop.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace fotarium::platform::shell {

// The reason phrase of an error number: "it is no longer there", "access is denied",
// "the drive is write-protected", "the drive isn't ready", "it is open in another app",
// "the destination drive is full", "the network location can't be reached", "the path is
// too long", "Stopped.", or else the system's message followed by " (os error N)"
// (0 included).
std::string file_error_reason(int code);

// For a failure that says the file system refused to be written (EACCES, EPERM, EROFS),
// the first of the folders that really cannot be written, found by creating and removing
// a probe file ".fotarium-probe-{suffix}" in each (created exclusively and never through
// a link; an absent entry is skipped). The sentence names the folder and gives the reason
// of `code`: "“{folder}” can't be written to ({reason}). Check its permissions in the file
// manager › Properties › Permissions.". Nothing for any other code, or when every folder
// could be written (the caller then uses its own sentence).
std::optional<std::string> unwritable_folder_sentence(
    int code, std::span<const std::optional<std::filesystem::path>> folders);

// "It couldn't be moved: {reason}."
std::string move_failed_sentence(int code);
// "It couldn't be renamed: {reason}."
std::string rename_failed_sentence(int code);
// "It is no longer there.": the file to work on went away before the work began.
std::string gone_sentence();

}  // namespace fotarium::platform::shell
