// The library's operations on virtual folders, their members and excluded folders; the
// conventions of core/catalogue/library.h hold.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::core {

// File id to that file's previous folder ids.
using MembershipMap = std::unordered_map<std::string, std::vector<std::string>>;

struct FolderDeletion {
  std::vector<VirtualFolder> folders;  // removed, in the project's folder order
  MembershipMap memberships;
};

std::expected<void, std::string> project_create_folder(Library& library, std::string_view project_id,
                                                       VirtualFolder folder);
std::expected<FolderDeletion, std::string> project_delete_folder(Library& library, std::string_view project_id,
                                                                 std::string_view folder_id);
std::expected<void, std::string> project_put_back_folders(Library& library, std::string_view project_id,
                                                          const std::vector<VirtualFolder>& folders);
std::expected<MembershipMap, std::string> folder_change_members(Library& library, std::string_view project_id,
                                                                const std::vector<std::string>& file_ids,
                                                                std::string_view folder_id, bool add);
std::expected<MembershipMap, std::string> project_restore_memberships(Library& library,
                                                                      std::string_view project_id,
                                                                      const MembershipMap& memberships);
std::expected<void, std::string> project_set_folder_excluded(Library& library, std::string_view project_id,
                                                             std::string_view folder_path, bool exclude);

}  // namespace fotarium::core
