// The tree of a project's virtual folders: the ids below a folder and the check of a
// folder's name and place before it is stored.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace fotarium::core {

// The given id, then breadth first the id of every folder whose parent is already
// listed, each id once and in folder order. The given id comes first even when no
// folder has it; cycles of parents end.
std::vector<std::string> folder_subtree_ids(const std::vector<VirtualFolder>& folders, std::string_view folder_id);

// "Name the folder to create it." for a name that is blank after trimming; "A folder
// can’t be inside itself." for a parent that is the folder itself or lies below it.
// Whether the parent exists is not asked.
std::expected<void, std::string> validate_folder_placement(std::string_view name,
                                                        std::optional<std::string_view> parent_id,
                                                        std::string_view folder_id,
                                                        const std::vector<VirtualFolder>& folders);

}  // namespace fotarium::core
