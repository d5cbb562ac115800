// The viewer's two popup menus: More, the actions on the open file, and Make Smaller, the
// size the Make Smaller to Send sheet starts with. What the menus reach of the viewer's own
// machinery (its player, the recycling that moves on, copying the whole photo) comes through
// a host, so that the menus stay the same wherever they are opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/kit/context.h"
#include "app/ui/menus/send_smaller_menu.h"
#include "app/ui/widgets/icons.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// The viewer's operations the menus start.
class ViewerMenuHost {
 public:
  virtual ~ViewerMenuHost() = default;
  // Copies the whole photo, with its edits, to the clipboard.
  virtual void copy_photo(AppState& state, const core::MediaFile& file) { (void)state, (void)file; }
  // Moves the open file to the Trash and shows the next one.
  virtual void recycle_current(AppState& state) { (void)state; }
  // Stops and drops the viewer's video player.
  virtual void stop_video(AppState& state) { (void)state; }
};

inline constexpr float viewer_more_menu_width = 290;
inline constexpr float send_size_menu_width = 220;

enum class ViewerMenuAction : std::uint8_t {
  copy_photo,
  select_area,
  open_default,
  show_in_file_manager,
  toggle_auto_advance,
  separator,
  recycle,
  close_viewer,
};

struct ViewerMenuRow {
  ViewerMenuAction action = ViewerMenuAction::separator;
  Icon icon = no_icon;
  std::string_view label;
  std::string_view shortcut;
  bool checked = false;
  friend bool operator==(const ViewerMenuRow&, const ViewerMenuRow&) = default;
};

// The More menu's rows for a file of this kind (a 360° photo when `panorama`).
std::vector<ViewerMenuRow> viewer_menu_rows(core::MediaKind kind, bool panorama, bool auto_advance);

// Fills the More popup and performs the chosen entry.
void viewer_context_menu(kit::Ui& menu, float min_width, const core::MediaFile& file, AppState& state,
                         ViewerMenuHost& host);

// Fills the Make Smaller popup; a choice closes the viewer and opens the sheet for the file.
void send_size_menu(kit::Ui& menu, float min_width, AppState& state, const std::string& file_id,
                    ViewerMenuHost& host);

// Closes the viewer: the player stopped, the copy-area selection ended, and the file handed
// to the grid or list to bring into view.
void viewer_close(AppState& state, ViewerMenuHost& host);

// Opens the Make Smaller to Send sheet for one file with the size `key` (what a choice of the
// Make Smaller menu does after closing the viewer).
void open_send_sheet(AppState& state, const std::string& file_id, std::string_view key);

}  // namespace fotarium::app::ui
