// The "Folders" section of the library sidebar: the current project's virtual folders as
// an indented tree with their numbers of files, the menu that makes new folders, and each
// row's context menu. Manual folder rows are the targets of files dropped from outside.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui/widgets/labels.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// A manual folder's row as a place to drop files on, in screen points.
struct FolderDropTarget {
  Rect rect;
  std::string folder_id;
};

// Draws the section for this frame (nothing without a current project) and appends one
// drop target per manual folder row, in drawing order.
void folders_panel(Ui& ui, AppState& state, std::vector<FolderDropTarget>& drop_targets);

// The rows of the header's menu: "New Folder…", "New Smart Folder…" and a note.
void folders_new_menu(Ui& ui, AppState& state);

// The section's caption row with its action button; the button's response when it has one.
struct SectionHeader {
  Rect rect;
  std::optional<Response> button;
};
SectionHeader folders_section_header(Ui& ui, std::string_view title, std::optional<std::pair<Icon, std::string_view>> button);

// One row of the tree, 44 pt high over the full width: icon, label and an optional count
// pill, indented 14 pt per depth level. `clicked` is a primary click or keyboard activation.
struct FolderRowResponse {
  Response response;
  bool clicked = false;
};
FolderRowResponse folder_tree_row(Ui& ui, const ThemeColors& colors, Icon icon, Color icon_color,
                                  std::string_view label, std::optional<std::string> count, bool selected,
                                  std::uint32_t depth);

// A wrapped note at the end of a menu, 12 pt in `text_dim`.
void folders_menu_note(Ui& ui, std::string_view text);

}  // namespace ui
}  // namespace fotarium::app
