// The automation commands of the group "photos": the Pictures folder, Copy to Pictures and an
// import of given files into the folder the library shows. Each prints its lines, starting
// "automation:", and returns nothing or the failure text the automation driver reports.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/copy_to_pictures.h"
#include "core/catalogue/model.h"

namespace fotarium::app {

// What the commands need of the application.
struct PhotosCommandContext {
  std::span<const core::MediaFile> project_files;   // the current project's; empty without one
  std::vector<std::string> selected_ids;            // the selection, in view order
  std::optional<std::filesystem::path> shown_folder;  // the folder the library shows; none without a project
  StartCopy start_copy;
  std::ostream* out = nullptr;  // standard output
};

using PhotosCommandResult = std::expected<void, std::string>;

struct PhotosCommand {
  std::string_view name;
  std::string_view usage;
  PhotosCommandResult (*handler)(const PhotosCommandContext& context, std::string_view argument);
};

// "photos-pictures", "photos-copy-to-pictures" and "photos-import", in that order.
std::span<const PhotosCommand> photos_commands();

// The paths of "photos-import": the argument split at white space (so a path cannot hold a
// blank).
std::vector<std::string> import_paths(std::string_view argument);

}  // namespace fotarium::app
