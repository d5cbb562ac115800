// A path as the shell layer hands it on: absolute against the current folder, with "." and
// ".." resolved as text. Nothing on disk is looked at, so a link is not followed and a path
// that does not exist is made absolute all the same.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace fotarium::platform::shell {

// The absolute, lexically normal form of `path` without trailing separators (the root keeps
// its own). Fails for an empty path, and when the current folder cannot be had.
std::expected<std::filesystem::path, std::error_code> absolute_path(const std::filesystem::path& path);

}  // namespace fotarium::platform::shell
