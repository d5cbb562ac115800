// The viewer's information panel: the body the viewer pane draws inside its frame, the
// "previewInfoShown" setting that says whether the panel is shown (missing counts as
// shown), the toggle of the viewer's I key, and the automation commands get-info and
// preview-info.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/runner.h"
#include "app/state/metadata.h"
#include "app/ui/widgets/labels.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// The panel's content for the open file, 268 points wide: its name, then the sections.
// `palette` is the dark palette; `details` the file's cached details, none before they
// are read. Places named later show in a later frame. `file_manager_row` draws the row that
// shows the file in the file manager, under the Folder entry.
void viewer_info_body(Ui& ui, AppState& state, const ThemeColors& palette, const core::MediaFile& file,
                      const std::optional<FileDetails>& details,
                      const std::function<void(Ui&)>& file_manager_row = {});

// A section's title under a divider line across the width.
void info_section_title(Ui& ui, Color color, std::string_view title);

}  // namespace fotarium::app::ui

namespace fotarium::app {

// Whether the panel counts as shown: "previewInfoShown" is anything but false.
bool preview_info_counts_shown(const AppState& state);
// Writes "previewInfoShown" (always a boolean) and marks the settings changed.
void set_preview_info_shown(AppState& state, bool shown);
// Hidden when it counts as shown, shown otherwise.
void toggle_preview_info(AppState& state);

// "get-info": shows the inspector; the line it prints.
std::string get_info_command(AppState& state);
// "preview-info on|off|toggle|print": the line "print" prints (none for the others), or
// the usage text for any other argument.
std::expected<std::optional<std::string>, std::string> preview_info_command(AppState& state, std::string_view argument);

// The module's automation table: get-info, preview-info.
std::vector<AutomationCommand> preview_info_commands();

}  // namespace fotarium::app
