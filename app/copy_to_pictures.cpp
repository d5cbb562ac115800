#include "app/copy_to_pictures.h"

#include <system_error>
#include <unordered_map>

#include "platform/desktop/pictures_dir.h"

namespace fotarium::app {

std::expected<std::filesystem::path, std::string> copy_to_pictures(std::span<const core::MediaFile> project_files,
                                                                   std::span<const std::string> ids,
                                                                   const StartCopy& start_copy) {
  std::optional<std::filesystem::path> pictures = platform::desktop::pictures_dir();
  if (!pictures) return std::unexpected("The Pictures folder couldn’t be found.");
  std::filesystem::path target = *pictures / kPicturesFolderName;
  std::error_code error;
  std::filesystem::create_directories(target, error);
  if (error) return std::unexpected(error.message());
  std::unordered_map<std::string_view, const core::MediaFile*> by_id;
  for (const core::MediaFile& file : project_files) by_id.emplace(file.id, &file);
  std::vector<std::string> sources;
  for (const std::string& id : ids) {
    auto found = by_id.find(id);
    if (found == by_id.end()) continue;
    core::MediaKind kind = found->second->kind;
    if (kind == core::MediaKind::Image || kind == core::MediaKind::Video) sources.push_back(found->second->path);
  }
  if (sources.empty()) return std::unexpected("Select photos or videos first.");
  start_copy(std::move(sources), target);
  return target;
}

}  // namespace fotarium::app
