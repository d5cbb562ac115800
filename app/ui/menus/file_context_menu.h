// The one menu of actions on library files, opened from the grid's tiles, the list's rows,
// the culling stage and the preview's More button. Its caller has opened the popup; the
// menu fills it every frame from the clicked file and the selection, keeping nothing of
// its own: what it acts on, which rows it shows and which it enables are worked out afresh
// each frame, and a chosen row acts in the same frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/kit/context.h"
#include "app/ui/widgets/icons.h"
#include "app/ui/widgets/menus.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

using kit::Ui;

// What the menu acts on in one frame.
struct FileMenuTargets {
  std::string clicked_id;
  // The selected files of the view in view order when the clicked file is selected,
  // otherwise the clicked file alone; never empty.
  std::vector<std::string> target_ids;
  core::MediaFile clicked_file;
  // The paths of the target files found in the current project, in target order.
  std::vector<std::string> target_paths;
  bool any_photo = false;
};

// None when the clicked file is not in the current project (the menu then stays empty).
std::optional<FileMenuTargets> file_menu_targets(AppState& state, const std::string& clicked_id);

enum class FileMenuEntry : std::uint8_t {
  edit_photo,
  edits,
  open,
  open_with_default_app,
  show_in_file_manager,
  get_info,
  set_dates,
  export_images,
  add_watermark,
  remove_private_info,
  cinematic_clip,
  copy_to_pictures,
  open_in_default_viewer,
  separator,
  rename,
  copy_to,
  copy_edited_photo,
  move_to,
  move_to_trash,
  flag_rating,
  mark,
  favorites,
  virtual_folders,
  convert_with,
  add_to_video_editor,
  video_tools,
  make_reel,
  make_smaller,
  send_to_phone,
  pending_uploads,
  upload,
  add_to_existing,
};

struct FileMenuRow {
  FileMenuEntry entry = FileMenuEntry::separator;
  std::string label;
  Icon icon = no_icon;
  std::string_view shortcut;
  bool enabled = true;
  bool submenu = false;
  std::string_view tooltip;
  friend bool operator==(const FileMenuRow&, const FileMenuRow&) = default;
};

// What the menu reaches of the photo editor and the cinematic clips, which live elsewhere.
struct FileMenuServices {
  // Unset: "Edit Photo…" does nothing.
  std::function<void(AppState&, kit::Context&, const std::string& file_id)> photo_editor_open;
  // Whether a cinematic clip can be made from the file; unset: whether it is a photo or a
  // video of the current project.
  std::function<bool(AppState&, const std::string& file_id)> cinematic_possible;
};

// The rows for these targets as the library, the sign-in and the uploads stand now, top to
// bottom; rows that are not shown are left out.
std::vector<FileMenuRow> file_menu_rows(AppState& state, const FileMenuTargets& targets,
                                        const FileMenuServices& services);

// "Export Image…" for one photo, else "Export " + the grouped count + " Images…".
std::string export_images_label(std::uint64_t photos);

// Fills the open popup `ui` for the file clicked and runs the row chosen.
void file_context_menu(AppState& state, Ui& ui, const std::string& clicked_id, const FileMenuServices& services = {});

// The menu as grid, list and inspector reach it through their file commands, which hand
// over ids rather than the clicked file: the clicked file is taken to be the first of the
// ids that is selected, else the first of them. `services` must outlive it.
class FileMenuCommands final : public FileContextMenu {
 public:
  FileMenuCommands(AppState& state, const FileMenuServices& services) : state_(state), services_(services) {}
  void file_context_menu(Ui& menu, const std::string& clicked_id) override;

 private:
  AppState& state_;
  const FileMenuServices& services_;
};

// The smallest width of the menu opened from the preview's More button, and of the Edits
// submenu.
inline constexpr float file_menu_more_width = 250;
inline constexpr float edits_submenu_width = 240;

}  // namespace fotarium::app::ui
