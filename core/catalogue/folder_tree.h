// The folder lists that the library draws from a project: the tree of its folders on
// disk with the number of files below each, the flat list of every folder offered as a
// destination, the direct subfolders of a folder, and the depth-first order of its
// virtual folders.
//
// Folder paths here are relative to the project folder, "/" between components, the
// project folder itself the empty path. They compare exactly, as the file system does;
// only their order (`compare_folder_paths`) passes over ASCII letter case.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/model.h"
#include "core/catalogue/rules.h"

namespace fotarium::core {

// One row of the tree of folders on disk.
struct FolderRow {
  std::string path;          // as first met; empty for the project folder
  std::string label;         // the last component; the project's name for its own row
  std::uint32_t depth = 0;   // components of `path`
  std::uint64_t count = 0;   // files in the folder and below it
  bool has_children = false; // another listed folder lies below this one
  bool excluded = false;     // the folder is, or lies within, an excluded folder
  bool collapsed = false;    // the folder is in the caller's collapsed set
};

// One folder of the flat list of a project's folders.
struct FolderChoice {
  // The last component, followed by " · excluded" for an excluded folder; the project's
  // name followed by " (top folder)" for the project folder.
  std::string label;
  std::string project_id;
  std::string path;          // empty for the project folder
  std::uint32_t depth = 0;   // components of `path`
  bool excluded = false;
  friend bool operator==(const FolderChoice&, const FolderChoice&) = default;
};

// Files below each folder of the project, keyed by folder path, the project folder
// under the empty path. A file counts for its folder and every folder above it; a file
// inside an excluded folder counts only for the excluded folder and those below it,
// never for its parents or the project folder.
FolderCounts folder_file_counts(const MediaProject& project);

// The tree of the project's folders on disk in folder order: the project's own row
// first, then every recorded disk folder and every folder that holds a file, with all
// their parents, each once. Folders below a collapsed folder get no row (the collapsed
// one keeps its own); with the empty path in `collapsed` only the project's row is left.
std::vector<FolderRow> disk_folder_rows(const MediaProject& project, const TextSet& collapsed);

// Given a folder on disk, the subfolders the caller wants offered below it, as paths
// relative to it; an absent entry ends the list. The caller decides how deep to look.
using FolderLister = std::function<std::vector<std::optional<std::string>>(const std::string& folder_on_disk)>;

// Every folder of the project as a flat list in folder order, the project folder first:
// the recorded disk folders, the folders of its files, the excluded folders, and below
// each excluded folder (which scans never enter) the first 200 subfolders that
// `list_subfolders` gives for it.
std::vector<FolderChoice> folder_choices(const MediaProject& project, const FolderLister& list_subfolders);

// One virtual folder of the depth-first walk, with its depth (0 at the top level). The
// folder is one of the list the walk was given and stays valid as long as that list.
struct FolderTreeEntry {
  std::uint32_t depth = 0;
  const VirtualFolder* folder = nullptr;
};

// Appends to `out` the children of `parent_id` in the natural order of their names,
// each followed by its own children one depth further, down to depth 32. Without a
// parent, the children are the top-level folders: those without a parent or whose
// parent is not in `ids` (the ids of all of `folders`). Folders whose parents name each
// other in a cycle are never reached. When ids repeat, a folder can be met again below
// itself; each folder is listed at most once at each depth, since a repeat would only
// repeat the rows already listed below it.
void walk_folder_tree(const std::vector<VirtualFolder>& folders, const TextSet& ids,
                      std::optional<std::string_view> parent_id, std::uint32_t depth,
                      std::vector<FolderTreeEntry>& out);

// The relative paths of the direct subfolders of a project folder ("" for the project
// folder itself) among the project's disk folders, in folder order (equal ones in the
// order the project lists them). Folder names that differ only in letter case are two
// folders.
std::vector<std::string> child_folders(const MediaProject& project, std::string_view folder);

}  // namespace fotarium::core
