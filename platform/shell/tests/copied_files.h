// Files for copy tests and the outside tools that judge the copies.
#pragma once

#include <filesystem>
#include <string>

#include "testing/run_command.h"

namespace fotarium::platform::shell {

// A file of `megabytes` of random bytes, made by the system's own tools.
inline void make_random_file(const std::filesystem::path& path, int megabytes) {
  std::filesystem::create_directories(path.parent_path());
  core::run_command("head -c " + std::to_string(megabytes) + "M /dev/urandom > " + core::shell_quoted(path));
}

// Whether `cmp` finds the two files equal.
inline bool same_bytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  return core::run_command("cmp -s " + core::shell_quoted(a) + " " + core::shell_quoted(b)).status == 0;
}

inline std::string sha256_of(const std::filesystem::path& path) {
  return core::command_output("sha256sum < " + core::shell_quoted(path)).value_or("unreadable");
}

}  // namespace fotarium::platform::shell
