// Copy to Pictures: copies of the chosen photos and videos go into the program's own folder
// inside the user's Pictures folder (platform/desktop/pictures_dir.h), where other photo
// programs look, by way of the ordinary copy job. Name clashes there are the copy job's to
// settle, as are the copy's own failures.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::app {

// The folder inside Pictures that receives the copies.
inline constexpr std::string_view kPicturesFolderName = "Velporas Fotarium";

// Starts a copy job of the files into the folder: the file job queue's Copy, which the
// application state starts.
using StartCopy = std::function<void(std::vector<std::string> sources, const std::filesystem::path& folder)>;

// Makes the target folder (with any missing parents) and starts the copy of the files among
// `ids` that are photos or videos of the current project (`project_files`, empty without
// one), in the order of `ids`. Returns the target folder, or "The Pictures folder couldn’t
// be found.", the file system's error text when the folder cannot be made, or "Select
// photos or videos first." (the folder then stays).
std::expected<std::filesystem::path, std::string> copy_to_pictures(std::span<const core::MediaFile> project_files,
                                                                   std::span<const std::string> ids,
                                                                   const StartCopy& start_copy);

}  // namespace fotarium::app
