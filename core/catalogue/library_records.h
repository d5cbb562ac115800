// The library's operations on the file records of projects outside a scan; the
// conventions of core/catalogue/library.h hold.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::core {

// What the file system says of one path, links not followed.
struct FileFacts {
  std::uint64_t size = 0;
  double modified = 0;  // UTC ms, 0 before 1970
  bool is_file = false;
  bool is_folder = false;
  bool is_link = false;
  bool hidden_or_system = false;
};

std::optional<FileFacts> file_facts(const std::filesystem::path& path);

// Records the file at `destination` in every project whose folder holds it, carrying
// marks over from the source (or the record that was at the destination). Returns the
// record of the first such project, nothing when no project holds the destination, or
// "This would exceed the file limit in {}.".
std::expected<std::optional<MediaFile>, std::string> project_add_files(Library& library, std::string_view source,
                                                                       std::string_view destination, bool replace,
                                                                       const FileFacts& facts, bool fresh);
// Project id to the records taken out of that project, in project order.
using TakenFiles = std::map<std::string, std::vector<MediaFile>>;
TakenFiles take_files_by_paths(Library& library, const std::vector<std::string>& paths);
void put_files_back(Library& library, const TakenFiles& kept, const std::vector<std::string>& paths);
bool set_modified_by_path(Library& library, std::string_view path, double modified);

}  // namespace fotarium::core
