#include "core/text/naming.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "core/scan/paths.h"
#include "core/text/natural_order.h"

namespace fotarium::core {

namespace {

// Candidates "name" to "name (10000)": more than any folder a person fills, and a bound
// on how often the disk is asked.
constexpr std::uint32_t candidate_count = 10'000;

std::size_t part_count(std::string_view relative_path) {
  return static_cast<std::size_t>(std::count(relative_path.begin(), relative_path.end(), '/')) + 1;
}

std::string replace_separators(std::string_view relative_path, std::string_view shown) {
  std::string text;
  for (char c : relative_path) {
    if (c == '/') {
      text += shown;
    } else {
      text += c;
    }
  }
  return text;
}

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

std::string_view file_folder_path(const MediaFile& file) {
  std::string_view path = file.path;
  std::size_t cut = path.rfind('/');
  if (cut == std::string_view::npos) return {};
  // A file directly in the root: its folder is the root itself.
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

std::string folder_path_label(const MoveAfterTarget& target, std::span<const MediaProject> projects) {
  if (const auto* disk = std::get_if<MoveAfterDisk>(&target)) return disk->path;
  const auto& folder = std::get<MoveAfterFolder>(target);
  auto project = std::find_if(projects.begin(), projects.end(),
                              [&](const MediaProject& p) { return p.id == folder.project_id; });
  if (project == projects.end()) return "the project";
  if (folder.path.empty()) return project->name;
  static constexpr std::string_view shown_separator = " \u203A ";
  return project->name + std::string(shown_separator) + replace_separators(folder.path, shown_separator);
}

std::optional<MoveAfterTarget> move_after_destination(const TypeOptions& options, bool creating) {
  if (!options.move_after) return std::nullopt;
  if (creating || !options.only_when_creating) return options.move_after;
  return std::nullopt;
}

std::vector<std::string> child_folders(const MediaProject& project, std::string_view folder) {
  bool root = folder.empty();
  std::size_t depth = root ? 1 : part_count(folder) + 1;
  std::vector<std::string> children;
  for (const std::string& candidate : project.disk_folders) {
    if (candidate.empty() || part_count(candidate) != depth) continue;
    if (!root && !path_is_within(candidate, folder)) continue;
    children.push_back(candidate);
  }
  std::stable_sort(children.begin(), children.end(), [](const std::string& a, const std::string& b) {
    return compare_folder_paths(a, b) < 0;
  });
  return children;
}

std::vector<std::string> paths_in_lowercase_set(std::span<const std::string> paths,
                                                const std::unordered_set<std::string>& set) {
  std::vector<std::string> kept;
  for (const std::string& path : paths) {
    if (set.contains(path)) kept.push_back(path);
  }
  return kept;
}

}  // namespace fotarium::core
