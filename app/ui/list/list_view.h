// The library's list view: one row per file of the current view under a header of
// columns; a click on a sortable column's title sorts the view by it (again: the other way
// round). Columns that do not fit the width leave in a fixed order, Name keeps the rest.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/list/list_rows.h"
#include "app/ui/widgets/menus.h"
#include "core/settings.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

struct ListColumnSpec {
  std::string_view title;
  float width = 0;  // 0: the Name column, which takes what is left
  std::optional<core::SortKey> sort;
  bool right_aligned = false;
};
const std::array<ListColumnSpec, list_column_count>& list_columns();

using HiddenColumns = std::array<bool, list_column_count>;
// The widths for a list `available` points wide, with `hidden` columns left out before;
// columns that do not leave Name 220 points go in the order Dimensions, Place, Kind, Rating.
ListWidths list_column_widths(float available, HiddenColumns hidden);

// Whether the first 2000 files of the view (in view order) hold a position.
bool list_view_has_places(const core::MediaProject& project, const ViewFiles& view);

// A click on a column's title: the same sort key turns the direction, another key sorts by
// it ascending; columns that do not sort change nothing.
void list_header_clicked(AppState& state, ListColumn column);

// The list's empty state.
inline constexpr std::string_view list_empty_label = "No files match.";

// What the list reaches outside the application state; unset members do nothing.
struct ListServices {
  FileContextMenu* menu = nullptr;  // the file commands of the context menu
  // Drags the selected files out of the program when the file is selected, else the file alone.
  std::function<void(AppState&, const std::string& file_id)> drag_out;
  // The upload column shows while this is set (the caller has checked uploads exist, the
  // user may see them and the history has entries); its title is the service's domain.
  UploadLookup uploads;
  std::string upload_title;
  PlaceNames place_names;
};

// Draws the list in the rest of `ui`'s region and applies what its header and rows were used for.
void list_view(Ui& ui, AppState& state, const ListServices& services = {});

}  // namespace fotarium::app::ui
