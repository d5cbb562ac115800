// What the rows of the file context menu do when chosen, one group of rows per file:
// opening and information, dates and the file tools, the Pictures folder and the default
// viewer, and renaming, copying, moving and the Trash. Each acts on the menu's targets of
// the frame in which it was chosen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ui/menus/file_context_menu.h"

namespace fotarium::app::ui {

// Open, Open with Default App, Show in File Manager, Get Info.
void open_entry(AppState& state, const FileMenuTargets& targets);
void open_with_default_app_entry(const FileMenuTargets& targets);
void show_in_file_manager_entry(const FileMenuTargets& targets);
void get_info_entry(AppState& state, const FileMenuTargets& targets);

// Set Dates to Capture Time, and the tools that open their sheets on the marked or the
// selected files after the clicked file was made the selection when it was not selected.
enum class FileMenuTool : std::uint8_t { export_images, watermark, private_info, cinematic };
struct FileMenuToolAction {
  std::string_view title;
  std::string_view sheet;
};
FileMenuToolAction file_menu_tool_action(FileMenuTool tool);
void set_dates_entry(AppState& state, const FileMenuTargets& targets);
void tool_entry(AppState& state, const FileMenuTargets& targets, FileMenuTool tool);

// Copy to Pictures and Open in Default Viewer.
void copy_to_pictures_entry(AppState& state, const FileMenuTargets& targets);
void open_in_default_viewer_entry(AppState& state, const FileMenuTargets& targets);
// "file://" and the path with each of its components percent-encoded.
std::string default_viewer_link(std::string_view path);

// Rename…, Copy To…, Move To…, Move to Trash…, Copy Edited Photo.
void rename_entry(AppState& state, const FileMenuTargets& targets);
void transfer_entry(AppState& state, const FileMenuTargets& targets, bool move);
void trash_entry(AppState& state, const FileMenuTargets& targets);
void copy_edited_photo_entry(AppState& state, const FileMenuTargets& targets);

}  // namespace fotarium::app::ui
