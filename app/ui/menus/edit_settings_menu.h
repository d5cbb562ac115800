// The Edits submenu of the file context menu: the photo edit actions that need no editor
// (copy and paste edit settings through the editor's clipboard, paste group by group in a
// sheet, apply a saved template, revert, export an edited copy).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/photo_editor/photo_edits.h"
#include "app/ui/kit/context.h"
#include "app/ui/widgets/icons.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// The sheet that pastes chosen groups; its arguments are the target ids.
inline constexpr std::string_view paste_edits_sheet_id = "paste-edits";

enum class EditSettingsAction : std::uint8_t { copy, paste, paste_selectively, apply_template, revert, export_copy };
struct EditSettingsRow {
  EditSettingsAction action;
  std::string_view label;
  Icon icon;
  std::string_view shortcut;
  bool enabled;
  friend bool operator==(const EditSettingsRow&, const EditSettingsRow&) = default;
};
// The rows as the library and the clipboard stand; "Apply Template" only with `templates`.
std::vector<EditSettingsRow> edit_settings_rows(AppState& state, const std::string& clicked_id,
                                                const std::vector<std::string>& target_ids, bool templates);

void edit_settings_menu(AppState& state, kit::Ui& menu, const std::string& clicked_id,
                        const std::vector<std::string>& target_ids);
// One row per template, in file order.
void apply_template_menu(const std::vector<Template>& templates, AppState& state,
                         const std::vector<std::string>& target_ids, kit::Ui& menu);

}  // namespace fotarium::app::ui
