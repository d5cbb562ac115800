// The Preset row of the Optimize Videos sheet (see optimize_presets.h).
#include "app/ui/sheets/optimize_presets.h"

#include <SDL_keycode.h>

#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/menus.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace video = core::video;

namespace {

constexpr float kPresetMenuWidth = 300;
constexpr float kNameFieldWidth = 220;
constexpr kit::Id kNameField = kit::id_combine(0, 0x7072657365742d6e);  // "preset-n"

bool plain_key(const kit::KeyEvent& event, kit::Key key) {
  return event.pressed && event.key == key && !event.modifiers.ctrl && !event.modifiers.alt && !event.modifiers.shift;
}

}  // namespace

std::optional<video::Preset> matched_preset(const std::vector<video::Preset>& presets,
                                            const video::EncodeSettings& settings) {
  for (const video::Preset& preset : presets) {
    if (video::encode_settings_match(preset.settings, settings)) return preset;
  }
  return std::nullopt;
}

std::string preset_button_text(const std::optional<video::Preset>& matched) {
  return matched ? matched->name : "Custom";
}

bool preset_editable(const video::Preset& preset) { return !preset.id.starts_with("builtin."); }

void apply_preset(OptimizeSheetState& sheet, const video::Preset& preset, const VideoEncoders& encoders) {
  sheet.settings = video::settings_for_encoders(preset.settings, encoders.prores);
  sheet.target_mb_text = target_mb_text(sheet.settings.target_mb);
  sheet.naming.reset();
}

void start_preset_naming(OptimizeSheetState& sheet) {
  sheet.naming = PresetNaming{};
  sheet.naming_error.reset();
}

void start_preset_renaming(OptimizeSheetState& sheet, const video::Preset& matched) {
  sheet.naming = PresetNaming{matched.id, matched.name};
  sheet.naming_error.reset();
}

void delete_preset(OptimizeSheetState& sheet, const std::filesystem::path& presets_path, const video::Preset& matched) {
  auto removed = video::video_presets_remove(presets_path, matched.id);
  if (removed) {
    sheet.naming_error.reset();
  } else {
    sheet.naming_error = removed.error();
  }
}

void act_on_naming(OptimizeSheetState& sheet, const std::filesystem::path& presets_path, bool save, bool cancel) {
  if (!sheet.naming) return;
  if (save) {
    std::optional<std::string> error;
    if (sheet.naming->rename_of) {
      auto renamed = video::video_presets_update(presets_path, *sheet.naming->rename_of, sheet.naming->name);
      if (!renamed) error = renamed.error();
    } else {
      auto added = video::video_presets_add(presets_path, sheet.naming->name, sheet.settings);
      if (!added) error = added.error();
    }
    if (error) {
      sheet.naming_error = std::move(error);
      return;
    }
    sheet.naming.reset();
    sheet.naming_error.reset();
    return;
  }
  if (cancel) {
    sheet.naming.reset();
    sheet.naming_error.reset();
  }
}

void preset_dropdown(Ui& ui, OptimizeSheetState& sheet, const std::vector<video::Preset>& presets,
                     const std::optional<video::Preset>& matched, const std::filesystem::path& presets_path,
                     const VideoEncoders& encoders) {
  Response button = dropdown_button(ui, no_icon, "", preset_button_text(matched), false);
  kit::Context& ctx = ui.ctx();
  kit::Id id = ui.make_id("opt-preset-menu");
  ctx.toggle_popup_on(id, button);
  ctx.popup(id, button.rect, kPresetMenuWidth, [&](Ui& menu) {
    menu.layout().spacing(Vec2(menu.layout().spacing().x, 0));
    preset_menu(menu, sheet, presets, matched, presets_path, encoders);
  });
}

void preset_menu(Ui& menu, OptimizeSheetState& sheet, const std::vector<video::Preset>& presets,
                 const std::optional<video::Preset>& matched, const std::filesystem::path& presets_path,
                 const VideoEncoders& encoders) {
  for (const video::Preset& preset : presets) {
    bool checked = matched && matched->id == preset.id;
    if (menu_item(menu, no_icon, preset.name, "", checked, true, true).clicked) apply_preset(sheet, preset, encoders);
  }
  menu_separator(menu);
  if (menu_item(menu, no_icon, "Save Settings as Preset…", "", false, true, false).clicked) start_preset_naming(sheet);
  if (!matched || !preset_editable(*matched)) return;
  if (menu_item(menu, no_icon, "Rename “" + matched->name + "”…", "", false, true, false).clicked) {
    start_preset_renaming(sheet, *matched);
  }
  if (menu_item(menu, no_icon, "Delete Preset “" + matched->name + "”", "", false, true, false).clicked) {
    delete_preset(sheet, presets_path, *matched);
  }
}

void preset_name_row(Ui& ui, PresetNaming& naming, bool& save, bool& cancel) {
  kit::Context& ctx = ui.ctx();
  bool enter = ctx.input().has_press(SDLK_RETURN) || ctx.input().has_press(SDLK_KP_ENTER);
  kit::Id field_id = kNameField;
  // A new preset starts with the cursor in the field; a rename, which fills in the name, does not.
  if (naming.name.empty() && ctx.interaction().focused() != field_id) ctx.interaction().request_focus(field_id);
  Response field = text_field(ui, field_id, naming.name, kNameFieldWidth, "Preset name", false);
  if (field.lost_focus && enter) save = true;
  // Escape ends the naming only; the sheet stays open.
  if (ctx.input().consume_if([](const kit::KeyEvent& e) { return plain_key(e, SDLK_ESCAPE); })) cancel = true;
  bool can_save = !core::trim_white_space(naming.name).empty();
  if (action_button(ui, no_icon, "Save", ButtonLook::primary, can_save).clicked) save = true;
  if (action_button(ui, no_icon, "Cancel", ButtonLook::secondary, true).clicked) cancel = true;
}

}  // namespace fotarium::app::ui
