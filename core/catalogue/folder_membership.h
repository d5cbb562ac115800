// The tree of a project's virtual folders and who belongs to them: the ids below a
// folder, the check of a folder's name and place before it is stored, the extensions a
// smart folder is given, the tree's rows, the files each folder holds, the files that
// excluded folders keep out of the view, and the marked files in the order the user
// sees them.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/catalogue/folder_tree.h"
#include "core/catalogue/model.h"
#include "core/catalogue/rules.h"

namespace fotarium::core {

// The given id, then breadth first the id of every folder whose parent is already
// listed, each id once and in folder order. The given id comes first even when no
// folder has it; cycles of parents end.
std::vector<std::string> folder_subtree_ids(const std::vector<VirtualFolder>& folders, std::string_view folder_id);

// "Name the folder to create it." for a name that is blank after trimming; "A folder
// can’t be inside itself." when a folder being moved (`folder_id`) would get as parent
// itself or a folder below it. A folder being created has no id yet, so only its name
// is checked. Whether the parent exists is not asked.
std::expected<void, std::string> validate_folder_placement(std::string_view name,
                                                        std::optional<std::string_view> parent_id,
                                                        std::optional<std::string_view> folder_id,
                                                        const std::vector<VirtualFolder>& folders);

// The extensions the user typed for a smart folder: cut at white space and ",", each
// piece without its leading "." characters and fully lower-cased; empty pieces and
// repeats dropped, the rest in the order typed ("*.JPG, .jpeg  RAW,,jpg" gives jpg,
// jpeg, raw).
std::vector<std::string> parse_extension_list(std::string_view text);

// The project's virtual folders in tree order with their depths: top-level folders
// (and those whose parent no longer exists) in the natural order of their names, each
// followed by the folders below it.
std::vector<FolderTreeEntry> folder_tree_rows(const std::vector<VirtualFolder>& folders);

// Number of files in each virtual folder, by folder id; a folder without files has no
// entry.
using FolderMemberCounts = std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>>;

// Counts every file that `leave_out` does not refuse once for each id in its folder ids
// (ids of folders since deleted included) and once for each smart folder whose rule
// takes it.
FolderMemberCounts folder_member_counts(const MediaProject& project,
                                        const std::function<bool(const MediaFile&)>& leave_out);

// The ids of the project's files that an excluded virtual folder holds: by its rule for
// a smart folder, by the file's folder ids for a manual one. Empty when no folder is
// excluded.
std::unordered_set<std::string> excluded_folder_file_ids(const MediaProject& project);

// Copies of the marked files that lie in none of the project's excluded folders
// (`excluded`, from project_excluded_set), in the order of `ids`: listed files first,
// in the order of their last place in the list, then the others in the natural order of
// their relative paths. Actions on the marked files take them so in the order the user
// sees.
std::vector<MediaFile> marked_files_in_order(std::span<const MediaFile> files, std::span<const std::string> ids,
                                             const std::unordered_set<std::string>& excluded);

}  // namespace fotarium::core
