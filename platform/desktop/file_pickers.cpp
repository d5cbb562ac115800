#include "platform/desktop/file_pickers.h"

#include <algorithm>
#include <system_error>

#include "platform/desktop/portal_file_chooser.h"
#include "platform/desktop/zenity_file_chooser.h"
#include "platform/window/main_window.h"

namespace fotarium::platform::desktop {

namespace {

// What the chooser was asked for, checked on the disk: its answer comes from another
// program, and a dialog that ignores a wish (a portal too old for folder mode) would
// otherwise hand a file to a caller that asked for a folder.
bool is_chosen_kind(const std::filesystem::path& path, bool folders) {
  if (!path.is_absolute()) return false;
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return false;
  return std::filesystem::is_directory(status) == folders;
}

}  // namespace

std::vector<FileType> file_types_of(const FileTypeFilter& filter) {
  std::string pattern;
  for (const std::string& extension : filter.extensions) {
    if (!pattern.empty()) pattern += ';';
    pattern += "*." + extension.substr(std::min(extension.find_first_not_of('.'), extension.size()));
  }
  return {{filter.name, pattern}, {"All files", "*.*"}};
}

ChooserAnswer ask_file_chooser(const OpenDialog& dialog) {
  if (std::optional<ChooserAnswer> answer = portal_open_file(dialog)) return *answer;
  return zenity_open_file(dialog);
}

std::optional<std::filesystem::path> run_open_dialog(std::string_view title, bool folders,
                                                     const std::vector<FileType>& types,
                                                     std::optional<std::uint32_t> owner) {
  ChooserAnswer answer = ask_file_chooser({std::string(title), folders, false, types, std::nullopt, owner});
  if (!answer || answer->empty() || !is_chosen_kind(answer->front(), folders)) return std::nullopt;
  return answer->front();
}

std::optional<std::filesystem::path> pick_folder(std::string_view title) {
  return run_open_dialog(title, true, {}, window::find_main_window());
}

std::optional<std::filesystem::path> pick_file(std::string_view title, const FileTypeFilter& filter) {
  return run_open_dialog(title, false, file_types_of(filter), window::find_main_window());
}

std::optional<std::vector<std::filesystem::path>> pick_files(const OpenFilesRequest& request) {
  ChooserAnswer answer = ask_file_chooser(
      {request.title, false, true, request.file_types, request.start_folder, window::find_main_window()});
  if (!answer) return std::nullopt;
  std::erase_if(*answer, [](const std::filesystem::path& path) { return !is_chosen_kind(path, false); });
  return answer;
}

}  // namespace fotarium::platform::desktop
