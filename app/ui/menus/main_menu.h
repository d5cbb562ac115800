// The main menu: the library's commands in one popup, opened by the toolbar's "More"
// button. It keeps no state: each frame its rows are worked out from what the application
// state says now (`MainMenuFacts`), and a click runs the row's action through the host.
// Its shortcut texts are labels only; the keys themselves are the main window's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/service_site.h"
#include "app/state/projects.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

enum class MenuAction : std::uint8_t {
  add_project,
  rescan_folders,
  remove_project,
  settings,
  make_reel,
  make_random_reel,
  move_rejects_to_trash,
  find_duplicates,
  get_info,
  set_dates,
  export_images,
  add_watermark,
  remove_private_info,
  cinematic_clip,
  import_from_pictures,
  import_from_camera,
  import_from_phone,
  undo,
  redo,
  select_all,
  clear_marks,
  view_grid,
  view_list,
  view_cull,
  toggle_sidebar,
  toggle_inspector,
  toggle_stack_raw_pairs,
  upload,
  new_velpora,
  new_sight,
  sign_out,
  sign_in,
  check_for_updates,
  about,
};

// What the rows depend on, read from the application state at the start of the frame.
struct MainMenuFacts {
  bool has_project = false;  // a current project id that the library holds
  bool project_set = false;  // a current project id, held or not
  bool selection = false;    // a file is selected
  bool selection_datable = false;    // a selected file is a photo or video of the current project
  bool target_photo = false;          // a target file is a photo
  bool target_photo_or_video = false;  // a target file is a photo or a video
  bool cinematic_target = false;       // exactly one target, a photo or video of the current project
  std::uint64_t rejects = 0;           // the view's files flagged reject
  bool phones = false;                 // a phone is connected
  std::optional<std::string> undo_label;  // the newest undo entry's label; none: the stack is empty
  std::optional<std::string> redo_label;
  bool marked_in_view = false;
  ViewMode mode = ViewMode::Grid;
  bool sidebar_shown = true;
  bool inspector_shown = true;
  bool stack_raw_pairs = true;
  bool signed_in = false;
  bool hide_service_signed_out = false;  // "hideVelporasSignedOut"
  bool upload_possible = false;  // a file is selected or a file of the current project is marked
  std::string service_domain = std::string(core::service_site_name);
};

struct MainMenuRow {
  enum class Kind : std::uint8_t { heading, separator, item, send_submenu, upload_submenu };
  Kind kind = Kind::item;
  std::string label;
  Icon icon = no_icon;
  std::string_view shortcut;
  bool enabled = true;
  bool check_column = false;
  bool checked = false;
  MenuAction action = MenuAction::add_project;
  std::string_view tooltip;
};

// The rows drawn for `facts`, in order; rows that are not shown are left out.
std::vector<MainMenuRow> main_menu_rows(const MainMenuFacts& facts);

// What the menu needs of the rest of the program.
class MainMenuHost {
 public:
  virtual ~MainMenuHost() = default;
  virtual MainMenuFacts main_menu_facts() = 0;
  // Runs the action of a clicked row, during the frame.
  virtual void run_menu_action(MenuAction action) = 0;
  // The Make Smaller to Send choices, drawn into their submenu.
  virtual void send_smaller_menu(Ui& submenu) = 0;
  // The "Add to Existing" row of the service section with its submenu of galleries.
  virtual void upload_menu_item(Ui& menu, bool enabled) = 0;
};

// Draws the rows into the open popup and runs the action of the row clicked; the clicked
// row closes the popup.
void main_menu(Ui& menu, MainMenuHost& host);
void main_menu(Ui& menu, MainMenuHost& host, const std::vector<MainMenuRow>& rows);
// The room the rows take: the widest row with its label and shortcut text in full, and
// the rows' heights summed.
Vec2 main_menu_extent(const Ui& menu, const std::vector<MainMenuRow>& rows);
// The body of the "Make Smaller to Send" submenu: at least 200 wide.
void send_menu_body(Ui& submenu, MainMenuHost& host);
inline constexpr float send_menu_width = 200;

}  // namespace fotarium::app::ui
