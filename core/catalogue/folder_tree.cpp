#include "core/catalogue/folder_tree.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/scan/paths.h"
#include "core/text/natural_order.h"

namespace fotarium::core {

namespace {

// The folder a file lies in: its relative path up to the last "/", empty at the top.
std::string_view folder_of(std::string_view relative_path) {
  std::size_t cut = relative_path.rfind('/');
  return cut == std::string_view::npos ? std::string_view() : relative_path.substr(0, cut);
}

std::string_view parent_of(std::string_view folder) { return folder_of(folder); }

std::string_view last_component(std::string_view folder) {
  std::size_t cut = folder.rfind('/');
  return cut == std::string_view::npos ? folder : folder.substr(cut + 1);
}

std::uint32_t component_count(std::string_view folder) {
  if (folder.empty()) return 0;
  return static_cast<std::uint32_t>(std::ranges::count(folder, '/') + 1);
}

bool within_any(std::string_view path, const std::vector<std::string>& folders) {
  return std::ranges::any_of(folders, [&](const std::string& folder) { return path_is_within(path, folder); });
}

// The length of the longest excluded folder that holds the path, 0 when none does.
std::size_t exclusion_floor(std::string_view relative_path, const std::vector<std::string>& excluded) {
  std::size_t floor = 0;
  for (const std::string& folder : excluded) {
    if (folder.size() > floor && path_is_within(relative_path, folder)) floor = folder.size();
  }
  return floor;
}

void sort_folder_paths(std::vector<std::string>& folders) {
  // The order passes over components that differ only in ASCII case, so it is not
  // strictly a weak order when such components meet digits ("a01", "A01", "A1"); a
  // stable sort with a comparison that always answers alike still ends, in bounds,
  // with every folder kept.
  std::ranges::stable_sort(folders, [](const std::string& a, const std::string& b) {
    return compare_folder_paths(a, b) < 0;
  });
}

// Every folder that lies above another folder of the list: the folders that have
// children in it. Views into the list's texts.
std::unordered_set<std::string_view> folders_with_children(const std::vector<std::string>& folders) {
  std::unordered_set<std::string_view> parents;
  for (std::string_view folder : folders) {
    for (std::size_t cut = folder.find('/'); cut != std::string_view::npos; cut = folder.find('/', cut + 1)) {
      if (cut > 0) parents.insert(folder.substr(0, cut));
    }
  }
  return parents;
}

bool below_collapsed(std::string_view folder, const TextSet& collapsed) {
  for (std::size_t cut = folder.find('/'); cut != std::string_view::npos; cut = folder.find('/', cut + 1)) {
    if (collapsed.contains(folder.substr(0, cut))) return true;
  }
  return false;
}

std::uint64_t count_of(const FolderCounts& counts, std::string_view folder) {
  auto found = counts.find(folder);
  return found == counts.end() ? 0 : found->second;
}

// The distinct folders that the tree shows: the recorded disk folders, then the folders
// of the files with every folder above them, each once in the spelling first met.
std::vector<std::string> listed_disk_folders(const MediaProject& project) {
  std::vector<std::string> folders;
  TextSet seen;
  for (const std::string& folder : project.disk_folders) {
    // A folder recorded twice is one folder; it is dropped here rather than after the
    // sort, where two equal entries need not end up next to each other.
    if (!folder.empty() && seen.insert(folder).second) folders.push_back(folder);
  }
  std::optional<std::string_view> previous;
  for (const MediaFile& file : project.files) {
    std::string_view folder = folder_of(file.relative_path);
    // Files come grouped by folder, so most repeat the folder just handled.
    if (previous && *previous == folder) continue;
    previous = folder;
    for (std::string_view path = folder; !path.empty(); path = parent_of(path)) {
      if (!seen.insert(std::string(path)).second) break;
      folders.emplace_back(path);
    }
  }
  return folders;
}

std::size_t part_count(std::string_view relative_path) {
  return static_cast<std::size_t>(std::count(relative_path.begin(), relative_path.end(), '/')) + 1;
}

}  // namespace

FolderCounts folder_file_counts(const MediaProject& project) {
  const std::vector<std::string> excluded = project_excluded_paths(project);
  FolderCounts counts;
  std::string_view run_folder;
  std::size_t run_floor = 0;
  std::uint64_t run_length = 0;
  for (const MediaFile& file : project.files) {
    std::string_view folder = folder_of(file.relative_path);
    std::size_t floor = exclusion_floor(file.relative_path, excluded);
    if (run_length > 0 && folder == run_folder && floor == run_floor) {
      ++run_length;
      continue;
    }
    if (run_length > 0) add_folder_count(counts, run_folder, run_floor, run_length);
    run_folder = folder;
    run_floor = floor;
    run_length = 1;
  }
  if (run_length > 0) add_folder_count(counts, run_folder, run_floor, run_length);
  return counts;
}

std::vector<FolderRow> disk_folder_rows(const MediaProject& project, const TextSet& collapsed) {
  const FolderCounts counts = folder_file_counts(project);
  const std::vector<std::string> excluded = project_excluded_paths(project);
  std::vector<std::string> folders = listed_disk_folders(project);
  sort_folder_paths(folders);

  std::vector<FolderRow> rows;
  FolderRow root;
  root.label = project.name;
  root.count = count_of(counts, "");
  root.has_children = !folders.empty();
  root.collapsed = collapsed.contains(std::string_view());
  rows.push_back(std::move(root));
  if (rows.front().collapsed) return rows;

  const std::unordered_set<std::string_view> parents = folders_with_children(folders);
  for (const std::string& folder : folders) {
    if (below_collapsed(folder, collapsed)) continue;
    FolderRow row;
    row.path = folder;
    row.label = std::string(last_component(folder));
    row.depth = component_count(folder);
    row.count = count_of(counts, folder);
    row.has_children = parents.contains(folder);
    row.excluded = within_any(folder, excluded);
    row.collapsed = collapsed.contains(folder);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<FolderChoice> folder_choices(const MediaProject& project, const FolderLister& list_subfolders) {
  static constexpr std::size_t most_listed_per_excluded = 200;
  const std::vector<std::string> excluded = project_excluded_paths(project);
  std::vector<std::string> folders{std::string()};
  TextSet seen{std::string()};
  for (const std::string& folder : project.disk_folders) add_once_ignoring_case(seen, folders, folder);
  for (const MediaFile& file : project.files) add_once_ignoring_case(seen, folders, folder_of(file.relative_path));
  for (const std::string& folder : excluded) add_once_ignoring_case(seen, folders, folder);

  // Scans never enter excluded folders, so what lies below them is asked of the disk.
  const std::string root_on_disk(without_trailing_separators(project.path));
  for (const std::string& folder : excluded) {
    std::vector<std::optional<std::string>> below = list_subfolders(root_on_disk + "/" + folder);
    if (below.size() > most_listed_per_excluded) below.resize(most_listed_per_excluded);
    for (const std::optional<std::string>& entry : below) {
      if (!entry) break;
      add_once_ignoring_case(seen, folders, folder + "/" + *entry);
    }
  }
  sort_folder_paths(folders);

  std::vector<FolderChoice> choices;
  choices.reserve(folders.size());
  for (std::string& folder : folders) {
    FolderChoice choice;
    choice.project_id = project.id;
    if (folder.empty()) {
      choice.label = project.name + " (top folder)";
    } else {
      choice.depth = component_count(folder);
      choice.excluded = within_any(folder, excluded);
      choice.label = std::string(last_component(folder));
      if (choice.excluded) choice.label += " \u00b7 excluded";
    }
    choice.path = std::move(folder);
    choices.push_back(std::move(choice));
  }
  return choices;
}

namespace {

// The folders' children, each list in the natural order of the names, so that the walk
// looks at every folder once per visit of its parent.
struct FolderChildren {
  std::vector<std::size_t> top;
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_parent;
};

FolderChildren index_children(const std::vector<VirtualFolder>& folders, const TextSet& ids) {
  FolderChildren children;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::optional<std::string>& parent = folders[i].parent_id;
    if (parent) children.by_parent[*parent].push_back(i);
    // A folder whose parent has gone shows at the top rather than nowhere.
    if (!parent || !ids.contains(*parent)) children.top.push_back(i);
  }
  auto by_name = [&](std::size_t a, std::size_t b) { return natural_compare(folders[a].name, folders[b].name) < 0; };
  std::ranges::stable_sort(children.top, by_name);
  for (auto& [parent, list] : children.by_parent) std::ranges::stable_sort(list, by_name);
  return children;
}

class TreeWalk {
 public:
  TreeWalk(const std::vector<VirtualFolder>& folders, const TextSet& ids, std::vector<FolderTreeEntry>& out)
      : folders_(folders), children_(index_children(folders, ids)), listed_at_(folders.size(), 0), out_(out) {}

  void walk(std::optional<std::string_view> parent_id, std::uint32_t depth) {
    if (!parent_id) {
      visit(children_.top, depth);
      return;
    }
    auto found = children_.by_parent.find(*parent_id);
    if (found != children_.by_parent.end()) visit(found->second, depth);
  }

 private:
  // Deep enough for every real tree, and it ends a chain of folders that name each
  // other as parents.
  static constexpr std::uint32_t deepest = 32;

  void visit(const std::vector<std::size_t>& children, std::uint32_t depth) {
    for (std::size_t child : children) {
      if (!first_at_depth(child, depth)) continue;
      const VirtualFolder& folder = folders_[child];
      out_.push_back(FolderTreeEntry{depth, &folder});
      if (depth < deepest) walk(folder.id, depth + 1);
    }
  }

  // Whether the folder is met at this depth for the first time. With repeated ids a
  // folder can be reached at one depth along many paths, and listing each would grow
  // the list exponentially; the rows below a repeat are the rows already listed below
  // the first.
  bool first_at_depth(std::size_t folder, std::uint32_t depth) {
    // Only the children of the first call can lie this deep, and they are distinct.
    if (depth >= 64) return true;
    const std::uint64_t bit = std::uint64_t{1} << depth;
    if (listed_at_[folder] & bit) return false;
    listed_at_[folder] |= bit;
    return true;
  }

  const std::vector<VirtualFolder>& folders_;
  FolderChildren children_;
  std::vector<std::uint64_t> listed_at_;
  std::vector<FolderTreeEntry>& out_;
};

}  // namespace

void walk_folder_tree(const std::vector<VirtualFolder>& folders, const TextSet& ids,
                      std::optional<std::string_view> parent_id, std::uint32_t depth,
                      std::vector<FolderTreeEntry>& out) {
  TreeWalk(folders, ids, out).walk(parent_id, depth);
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

}  // namespace fotarium::core
