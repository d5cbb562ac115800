// Choosing a folder or files from disk: a modal file chooser that the calling thread (the
// window's) waits for, the desktop portal's when one answers, else zenity's. A picker
// returns the choice or none, and none is all a caller learns of a cancel or a failure.
// Every path returned is absolute and names, as the picker asked, an existing folder or an
// existing file that is not a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/open_dialog.h"

namespace fotarium::platform::desktop {

// The file type pick_file offers: its name and its extensions, with or without dots.
struct FileTypeFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct OpenFilesRequest {
  std::string title;
  std::vector<FileType> file_types;  // offered unchanged
  std::optional<std::filesystem::path> start_folder;
};

std::optional<std::filesystem::path> pick_folder(std::string_view title);
std::optional<std::filesystem::path> pick_file(std::string_view title, const FileTypeFilter& filter);
// The chosen files in the chooser's order; those that are not existing files are left out,
// which may leave an empty list.
std::optional<std::vector<std::filesystem::path>> pick_files(const OpenFilesRequest& request);

// The dialog steps pick_folder and pick_file share: one folder (`folders`) or one file.
std::optional<std::filesystem::path> run_open_dialog(std::string_view title, bool folders,
                                                     const std::vector<FileType>& types,
                                                     std::optional<std::uint32_t> owner);

// pick_file's type list: the filter, each extension as "*." and the extension without its
// leading dots, joined by ";"; then "All files" with "*.*".
std::vector<FileType> file_types_of(const FileTypeFilter& filter);

// The portal's answer, or zenity's when no portal takes the request.
ChooserAnswer ask_file_chooser(const OpenDialog& dialog);

}  // namespace fotarium::platform::desktop
