#include "core/scan/paths.h"

#include "core/catalogue/model.h"
#include "core/persist/data_folders.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

std::string_view without_leading_separators(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

bool key_is_inside(std::string_view folder_key, std::string_view path_key) {
  if (folder_key.empty()) return false;
  if (path_key == folder_key) return true;
  // "/" itself shortens to the empty text, so every absolute path lies inside it.
  std::string_view base = without_trailing_separators(folder_key);
  return path_key.size() > base.size() && path_key.starts_with(base) && path_key[base.size()] == '/';
}

}  // namespace

std::string_view without_trailing_separators(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string_view path_key_view(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string normalize_path_key(std::string_view path) { return std::string(path_key_view(path)); }

bool paths_equal(std::string_view a, std::string_view b) { return path_key_view(a) == path_key_view(b); }

bool path_matches_key(std::string_view path, std::string_view key) { return path_key_view(path) == key; }

bool path_is_inside(std::string_view folder, std::string_view path) {
  return key_is_inside(path_key_view(folder), path_key_view(path));
}

namespace {

// Whether the path lies inside the folder as written or, when the folder is reached
// through symbolic links, inside the folder they lead to (canonical paths of projects
// are compared with it).
bool inside_storage_folder(const std::filesystem::path& folder, std::string_view path) {
  if (path_is_inside(strip_verbatim_prefix(folder), path)) return true;
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, error);
  return !error && resolved != folder && path_is_inside(strip_verbatim_prefix(resolved), path);
}

}  // namespace

bool path_in_app_folders(std::string_view path) {
  if (inside_storage_folder(data_dir(), path)) return true;
  return inside_storage_folder(cache_dir(), path);
}

std::string strip_verbatim_prefix(const std::filesystem::path& path) { return decode_utf8_lossy(path.native()); }

std::string folder_name_of_path(std::string_view path) {
  std::string_view trimmed = without_trailing_separators(path);
  std::size_t cut = trimmed.rfind('/');
  if (cut == std::string_view::npos) return std::string(trimmed);
  return std::string(trimmed.substr(cut + 1));
}

bool path_is_within(std::string_view path, std::string_view folder) {
  if (folder.empty()) return false;
  if (path == folder) return true;
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

std::optional<std::string> relative_path_under(std::string_view root, std::string_view path) {
  if (!path_is_inside(root, path)) return std::nullopt;
  std::string_view base = without_trailing_separators(root);
  std::string_view rest = base.size() <= path.size() ? path.substr(base.size()) : std::string_view();
  return std::string(without_trailing_separators(without_leading_separators(rest)));
}

std::vector<std::string> project_excluded_paths(const MediaProject& project) {
  std::vector<std::string> relative;
  for (const std::string& excluded : project.excluded_paths) {
    std::optional<std::string> below = relative_path_under(project.path, excluded);
    // The project folder itself cannot be excluded from its own project.
    if (!below || below->empty()) continue;
    relative.push_back(std::move(*below));
  }
  return relative;
}

std::unordered_set<std::string> project_excluded_set(const MediaProject& project) {
  std::unordered_set<std::string> hidden;
  std::vector<std::string> excluded = project_excluded_paths(project);
  if (excluded.empty()) return hidden;
  for (const MediaFile& file : project.files) {
    for (const std::string& folder : excluded) {
      if (path_is_within(file.relative_path, folder)) {
        hidden.insert(file.id);
        break;
      }
    }
  }
  return hidden;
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
