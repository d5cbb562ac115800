#include "core/phone_page_files.h"

#include "core/scan/kinds.h"

namespace fotarium::core {

namespace {

std::string_view page_kind_word(std::string_view name) {
  switch (media_kind_for_extension(file_extension_lower(name))) {
    case MediaKind::Image: return "photo";
    case MediaKind::Video: return "video";
    default: return "file";
  }
}

}  // namespace

std::vector<Json> phone_page_file_list(std::span<const PhonePageFile> offered) {
  std::vector<Json> files;
  files.reserve(offered.size());
  for (std::size_t index = 0; index < offered.size(); ++index) {
    const PhonePageFile& file = offered[index];
    JsonObject entry;
    entry.emplace("index", Json(index));
    entry.emplace("kind", Json(page_kind_word(file.name)));
    entry.emplace("name", Json(file.name));
    entry.emplace("size", Json(file.size));
    files.emplace_back(std::move(entry));
  }
  return files;
}

}  // namespace fotarium::core
