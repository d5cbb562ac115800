// The question asked before a viewer link from outside the program lists a folder: any web
// page can start such a link, so the folders it names are shown and the user chooses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr std::string_view viewer_link_sheet_id = "viewer-link";

// The question's text for the folders a link would open.
std::string viewer_link_question_text(const std::vector<std::string>& folders);

// Opens the sheet when a link waits and no other sheet is open; draws it while open. "Open"
// opens the link, "Don’t Open" and closing the sheet drop it.
void viewer_link_sheet(AppState& state, kit::Context& ctx);

}  // namespace fotarium::app::ui
