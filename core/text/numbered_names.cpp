#include "core/text/numbered_names.h"

#include <sys/stat.h>

#include <cerrno>

namespace fotarium::core {

namespace {

// Candidates "name" to "name (10000)": more than any folder a person fills, and a bound
// on how often the disk is asked.
constexpr std::uint32_t candidate_count = 10'000;

}  // namespace

std::string numbered_file_name(std::string_view name, std::uint32_t n) {
  if (n == 0) return std::string(name);
  std::string number = " (" + std::to_string(static_cast<std::uint64_t>(n) + 1) + ")";
  std::size_t dot = name.rfind('.');
  // A leading "." starts a hidden name, not an extension.
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + number;
  std::string numbered(name.substr(0, dot));
  numbered += number;
  numbered += name.substr(dot);
  return numbered;
}

std::optional<std::string> first_free_numbered_name(const std::filesystem::path& folder, std::string_view name) {
  for (std::uint32_t n = 0; n < candidate_count; ++n) {
    std::string candidate = numbered_file_name(name, n);
    struct stat info {};
    // lstat, so a dangling link still holds its name. std::filesystem would report a
    // path through a regular file (ENOTDIR) as "not found" too, which it is not.
    if (::lstat((folder / candidate).c_str(), &info) == 0) continue;
    if (errno == ENOENT) return candidate;
  }
  return std::nullopt;
}

std::string numbered_label(std::string_view label, std::uint32_t n) {
  if (n <= 1) return std::string(label);
  std::string number = std::to_string(n);
  if (label.ends_with(')')) {
    std::string numbered(label.substr(0, label.size() - 1));
    numbered += ' ';
    numbered += number;
    numbered += ')';
    return numbered;
  }
  return std::string(label) + " " + number;
}

}  // namespace fotarium::core
