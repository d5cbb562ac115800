#include "core/folder_membership.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/unicode.h"

namespace fotarium::core {

std::vector<std::string> folder_subtree_ids(const std::vector<VirtualFolder>& folders, std::string_view folder_id) {
  // Children of each parent id, in folder order, so the walk looks at each folder once.
  std::unordered_map<std::string_view, std::vector<std::string_view>> children;
  for (const VirtualFolder& folder : folders) {
    if (folder.parent_id) children[*folder.parent_id].push_back(folder.id);
  }
  std::vector<std::string> ids{std::string(folder_id)};
  std::unordered_set<std::string> listed{std::string(folder_id)};
  for (std::size_t next = 0; next < ids.size(); ++next) {
    auto found = children.find(ids[next]);
    if (found == children.end()) continue;
    for (std::string_view child : found->second) {
      if (listed.emplace(child).second) ids.emplace_back(child);
    }
  }
  return ids;
}

std::expected<void, std::string> validate_folder_placement(std::string_view name,
                                                        std::optional<std::string_view> parent_id,
                                                        std::string_view folder_id,
                                                        const std::vector<VirtualFolder>& folders) {
  if (trim_white_space(name).empty()) return std::unexpected("Name the folder to create it.");
  if (parent_id) {
    std::vector<std::string> below = folder_subtree_ids(folders, folder_id);
    if (std::ranges::find(below, *parent_id) != below.end()) {
      return std::unexpected("A folder can’t be inside itself.");
    }
  }
  return {};
}

}  // namespace fotarium::core
