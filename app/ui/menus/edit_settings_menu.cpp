#include "app/ui/menus/edit_settings_menu.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/state/view_cache.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {

namespace {

bool has_edits(AppState& state, const std::string& id) {
  const core::MediaFile* file = current_project_file(state, id);
  return file != nullptr && file->image_edit.has_value();
}

}  // namespace

void apply_template_menu(const std::vector<Template>& templates, AppState& state,
                         const std::vector<std::string>& target_ids, kit::Ui& menu) {
  for (const Template& entry : templates) {
    if (menu_item(menu, no_icon, entry.name, "", false, true, false).clicked)
      apply_template(state, target_ids, entry.recipe, entry.name);
  }
}

std::vector<EditSettingsRow> edit_settings_rows(AppState& state, const std::string& clicked_id,
                                                const std::vector<std::string>& target_ids, bool templates) {
  using A = EditSettingsAction;
  const bool clicked_edited = has_edits(state, clicked_id);
  const bool target_edited =
      std::ranges::any_of(target_ids, [&](const std::string& id) { return has_edits(state, id); });
  const bool clipboard_full = edit_clipboard_get().has_value();
  std::vector<EditSettingsRow> rows = {
      {A::copy, "Copy Edit Settings", 37, "Ctrl+Shift+C", clicked_edited},
      {A::paste, "Paste Edit Settings", no_icon, "Ctrl+Shift+V", clipboard_full},
      {A::paste_selectively, "Paste Edit Settings Selectively\u2026", no_icon, "", clipboard_full},
  };
  if (templates) rows.push_back({A::apply_template, "Apply Template", no_icon, "", true});
  rows.push_back({A::revert, "Revert to Original", 48, "", target_edited});
  rows.push_back({A::export_copy, "Export Edited Copy", 32, "", target_ids.size() == 1 && clicked_edited});
  return rows;
}

void edit_settings_menu(AppState& state, kit::Ui& menu, const std::string& clicked_id,
                        const std::vector<std::string>& target_ids) {
  using A = EditSettingsAction;
  // Read at every frame the submenu shows, so a template saved meanwhile appears.
  std::vector<Template> templates = load_templates();
  for (const EditSettingsRow& row : edit_settings_rows(state, clicked_id, target_ids, !templates.empty())) {
    if (row.action == A::apply_template) {
      submenu_item(menu, no_icon, row.label, true, 180,
                   [&](kit::Ui& nested) { apply_template_menu(templates, state, target_ids, nested); });
      continue;
    }
    if (!menu_item(menu, row.icon, row.label, row.shortcut, false, row.enabled, false).clicked) continue;
    switch (row.action) {
      case A::copy:
        copy_edit_settings(state, clicked_id);
        break;
      case A::paste:
        paste_edit_settings(state, target_ids, std::nullopt, false);
        break;
      case A::paste_selectively:
        state.sheet = named_sheet(std::string(paste_edits_sheet_id), target_ids);
        break;
      case A::revert:
        revert_recipes(state, target_ids);
        break;
      case A::export_copy:
        export_edited_copy(state, clicked_id);
        break;
      case A::apply_template:
        break;
    }
  }
}

}  // namespace fotarium::app::ui
