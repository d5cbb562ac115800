// The online service's rows at the end of the file context menu, drawn only while the user
// is signed in: "Pending Uploads…", "Upload to …" and the "Add to Existing" submenu.
#pragma once

#include <cstddef>
#include <string>

#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// "Pending Uploads…", or with a count "Pending Uploads (12)…" (no digit grouping).
std::string pending_uploads_label(std::size_t pending);
// "Upload to " + the service's site + "…".
std::string upload_to_label();

void service_entries(AppState& state, Ui& menu);

// "Add to Existing": enabled while files are selected or a file of the current project is
// marked; its rows put the chosen kind into the upload form and ask which files to use.
void upload_menu_item(AppState& state, Ui& menu);

}  // namespace fotarium::app::ui
