// The inspector's controls for the selected files: the Flag and Stars rows of photos and
// the two rows of action buttons (making a reel, making smaller, editing, exporting,
// showing in the file manager, the file menu).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/ui/inspector/inspector_host.h"

namespace fotarium::app::ui {

// `flag`: 0 pick, 1 reject, 2 none or mixed; the rating shows when `has_rating`.
void inspector_flag_rows(Ui& ui, AppState& state, const ThemeColors& colors, std::span<const std::string> ids,
                         std::uint8_t flag, bool has_rating, std::uint8_t rating);
void inspector_actions(Ui& ui, AppState& state, std::span<const std::string> ids, InspectorHost& host);

}  // namespace fotarium::app::ui
