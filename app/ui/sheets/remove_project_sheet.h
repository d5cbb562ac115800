// The question before a project leaves the library: it names the project and its folder and
// says that the files stay where they are.
#pragma once

#include <string>
#include <string_view>

#include "app/ui/sheet.h"

namespace fotarium::core {
struct MediaProject;
}

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr std::string_view remove_project_sheet_id = "remove-project";
inline constexpr std::string_view remove_project_message =
    "The project leaves the library with its flags, ratings and favourites. The folder and its files stay on your "
    "computer.";

SheetParams remove_project_sheet_params(const core::MediaProject& project);

// Draws the sheet for one frame and acts: "Remove Project" (or Enter) removes the project
// and closes; Cancel, Escape and the backdrop close. A project that is gone closes the sheet
// without drawing it.
void remove_project_sheet(AppState& state, kit::Context& ctx, const std::string& project_id);
void remove_project_body(Ui& ui, float width, Color text);
void remove_project_footer(Ui& ui, bool& remove_pressed, bool& cancel_pressed);

}  // namespace fotarium::app::ui
