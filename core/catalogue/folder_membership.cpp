#include "core/catalogue/folder_membership.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/catalogue/library.h"
#include "core/text/unicode.h"
#include "core/view/view_order.h"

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
                                                        std::optional<std::string_view> folder_id,
                                                        const std::vector<VirtualFolder>& folders) {
  if (trim_white_space(name).empty()) return std::unexpected("Name the folder to create it.");
  if (parent_id && folder_id) {
    std::vector<std::string> below = folder_subtree_ids(folders, *folder_id);
    if (std::ranges::find(below, *parent_id) != below.end()) {
      return std::unexpected("A folder can’t be inside itself.");
    }
  }
  return {};
}

namespace {

void add_extension(std::vector<std::string>& list, std::string_view piece) {
  piece = trim_white_space(piece);
  while (piece.starts_with('.')) piece.remove_prefix(1);
  if (piece.empty()) return;
  std::string extension = to_lower_full(piece);
  if (std::ranges::find(list, extension) == list.end()) list.push_back(std::move(extension));
}

}  // namespace

std::vector<std::string> parse_extension_list(std::string_view text) {
  std::vector<std::string> list;
  std::size_t start = 0;
  std::size_t index = 0;
  while (index < text.size()) {
    const std::size_t at = index;
    const char32_t c = next_code_point(text, index);
    if (c == U',' || is_white_space(c)) {
      add_extension(list, text.substr(start, at - start));
      start = index;
    }
  }
  add_extension(list, text.substr(start));
  return list;
}

std::vector<FolderTreeEntry> folder_tree_rows(const std::vector<VirtualFolder>& folders) {
  TextSet ids;
  for (const VirtualFolder& folder : folders) ids.insert(folder.id);
  std::vector<FolderTreeEntry> rows;
  walk_folder_tree(folders, ids, std::nullopt, 0, rows);
  return rows;
}

namespace {

void add_member(FolderMemberCounts& counts, std::string_view id, std::uint64_t n) {
  if (auto found = counts.find(id); found != counts.end()) {
    found->second += n;
  } else {
    counts.emplace(std::string(id), n);
  }
}

}  // namespace

FolderMemberCounts folder_member_counts(const MediaProject& project,
                                        const std::function<bool(const MediaFile&)>& leave_out) {
  struct SmartFolder {
    const std::string* id;
    RuleMatcher matcher;
    std::uint64_t members = 0;
  };
  std::vector<SmartFolder> smart;
  for (const VirtualFolder& folder : project.folders) {
    if (folder.type == FolderType::Smart) smart.push_back(SmartFolder{&folder.id, compile_folder_rule(folder.rules)});
  }

  FolderMemberCounts counts;
  for (const MediaFile& file : project.files) {
    if (leave_out && leave_out(file)) continue;
    for (const std::string& id : file.folder_ids) add_member(counts, id, 1);
    for (SmartFolder& folder : smart) {
      if (folder_rule_matches(folder.matcher, file)) ++folder.members;
    }
  }
  for (const SmartFolder& folder : smart) {
    if (folder.members > 0) add_member(counts, *folder.id, folder.members);
  }
  return counts;
}

std::unordered_set<std::string> excluded_folder_file_ids(const MediaProject& project) {
  TextSet manual;
  std::vector<RuleMatcher> smart;
  for (const VirtualFolder& folder : project.folders) {
    if (!folder.excluded) continue;
    if (folder.type == FolderType::Smart) {
      smart.push_back(compile_folder_rule(folder.rules));
    } else {
      manual.insert(folder.id);
    }
  }
  std::unordered_set<std::string> ids;
  if (manual.empty() && smart.empty()) return ids;
  for (const MediaFile& file : project.files) {
    bool held = std::ranges::any_of(file.folder_ids, [&](const std::string& id) { return manual.contains(id); }) ||
                std::ranges::any_of(smart, [&](const RuleMatcher& rule) { return folder_rule_matches(rule, file); });
    if (held) ids.insert(file.id);
  }
  return ids;
}

std::vector<MediaFile> marked_files_in_order(std::span<const MediaFile> files, std::span<const std::string> ids,
                                             const std::unordered_set<std::string>& excluded) {
  std::vector<MediaFile> marked = marked_files_outside(files, excluded);
  if (marked.empty()) return marked;
  std::unordered_map<std::string, std::uint64_t> positions;
  positions.reserve(ids.size());
  // A file listed twice takes its last place.
  for (std::size_t i = 0; i < ids.size(); ++i) positions.insert_or_assign(ids[i], i);
  std::ranges::stable_sort(marked,
                           [&](const MediaFile& a, const MediaFile& b) { return listed_order(positions, a, b); });
  return marked;
}

}  // namespace fotarium::core
