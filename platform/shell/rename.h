// Renaming one file in its folder, as the library's rename does at once and a rename
// job does on the file-jobs thread.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace fotarium::platform::shell {

// The new name unchanged when the file may take it, or the sentence that refuses it:
// the file-name check's own sentences, "This file can't be renamed." for a path without
// a folder, or "There is already a file named “{name}” in this folder. Choose another
// name." when another file has the name. The file's own name (or another spelling of the
// same file) is accepted.
std::expected<std::string, std::string> rename_check(const std::filesystem::path& path, std::string_view new_name);

// Renames the file, never over another one: the new path, or the sentence of the refusal
// or failure ("It is no longer there.", "It couldn't be renamed: {reason}.").
std::expected<std::filesystem::path, std::string> rename_path(const std::filesystem::path& path,
                                                              std::string_view new_name);

// "There is already a file named “{name}” in this folder. Choose another name."
std::string name_taken_sentence(std::string_view new_name);

}  // namespace fotarium::platform::shell
