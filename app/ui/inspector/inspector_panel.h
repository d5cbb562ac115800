// The inspector: the right-hand panel of the library window, showing what is selected in
// the library view and the actions that apply to it. Nothing selected: a short summary of
// the view. One file: its preview, name with the favourite star, the flag and star rows of
// a photo, the actions and the Info section. Several: the first one's preview, a title
// that counts them, their total size, the flag and star rows when photos are among them,
// the actions and the virtual-folder check boxes.
#pragma once

#include <span>
#include <string>

#include "app/state/selection.h"
#include "app/ui/inspector/inspector_host.h"

namespace fotarium::app::ui {

// The content of the root frame's inspector panel, `width` wide.
void library_inspector_panel(Ui& ui, AppState& state, float width, InspectorHost& host);
// The content inside the panel's margins.
void inspector_body(Ui& ui, AppState& state, const SharedFiles& files, const ThemeColors& colors,
                    InspectorHost& host);
// The summary of the view with nothing selected, centred.
void inspector_no_selection(Ui& ui, const ThemeColors& colors, std::string_view line);
// The preview at the top; a click opens the viewer on the file.
void inspector_preview(Ui& ui, AppState& state, const ThemeColors& colors, const core::MediaFile& file);
// The one-file name row with the favourite star.
void inspector_name_row(Ui& ui, const core::MediaFile& file, const ThemeColors& colors, AppState& state,
                        std::span<const std::string> ids);

}  // namespace fotarium::app::ui
