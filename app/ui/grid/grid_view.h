// The library's thumbnail grid of the current view: the locked-folder placeholder, the
// empty states, zooming of the tile size, the rows with their group headers (only the
// visible ones are laid out and drawn), bringing the focused file into view, and what is
// done with the clicks, marks, menus and drags that the tiles report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/grid/grid_layout.h"
#include "app/ui/grid/grid_tile.h"
#include "app/ui/sidebar/sidebar_host.h"
#include "core/catalogue/model.h"

namespace fotarium::app::ui {

class FileContextMenu;

// What the grid needs of parts of the program that live elsewhere. The defaults stand for
// a program without them: no uploads, no blur hints, no camera conversions, no place names,
// no file menu; the lock state is read from the folder's store and drags go to the desktop.
class GridHost {
 public:
  virtual ~GridHost() = default;

  virtual FolderLockState folder_lock_state(const std::string& folder);
  // Whether tiles show upload badges this frame (uploads recorded, signed in or the badges
  // not hidden while signed out, a history that is not empty).
  virtual bool upload_badges_shown(AppState& state);
  // The upload state of the file at this exact path.
  virtual UploadBadge upload_state(const std::string& path);
  virtual bool blurry_hint(AppState& state, const core::MediaFile& file);
  // The badge label of the camera conversion that applies to the file, if any.
  virtual std::optional<std::string> conversion_label(AppState& state, const core::MediaFile& file);
  virtual std::optional<std::string> place_name(double latitude, double longitude);
  // The file commands of the context menu; none opens no menu.
  virtual FileContextMenu* file_menu();
  // Runs the desktop's drag of these paths; true when the files were moved away.
  virtual bool drag_files_out(const std::vector<std::string>& paths);
};

// The grid of the current view in the region of `ui`, applying its effects to the state.
void grid_view(Ui& ui, AppState& state, GridHost& host);

// What the last frame's grid recorded: its column count is in the kit's kept memory at
// `grid_columns_id()`; its scroll position (content top) is read here, none when the grid
// was not drawn in the last two frames.
std::optional<float> recorded_grid_top(kit::Context& ctx);

// The empty view's case.
enum class GridEmptyCase : std::uint8_t { reading, no_match, nothing_here };
GridEmptyCase grid_empty_case(AppState& state);
// Search text (trimmed) or a filter of the current project that narrows the view.
bool grid_filters_active(AppState& state);

// Applies the tiles' events of a frame, in the order context click, click, mark toggle,
// open, background click, drag.
void apply_grid_events(AppState& state, const GridFrameEvents& events, GridHost& host);
// Drags the selected files of the view (in view order) when `file_id` is selected, else
// that file alone; after a move, projects of folders opened in the viewer are read again.
void drag_view_files_out(AppState& state, const std::string& file_id, GridHost& host);

}  // namespace fotarium::app::ui
