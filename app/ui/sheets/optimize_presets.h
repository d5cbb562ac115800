// The Preset row of the Optimize Videos sheet: the dropdown naming the settings after the
// preset they match ("Custom" when none does), its menu (apply, save as a new preset, rename
// and delete the user's own) and the row where a preset's name is typed.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "app/ui/sheets/optimize.h"
#include "core/video/video_presets.h"

namespace fotarium::app::ui {

// The first preset whose settings match; none when no preset does.
std::optional<core::video::Preset> matched_preset(const std::vector<core::video::Preset>& presets,
                                                  const core::video::EncodeSettings& settings);
// The matched preset's name, or "Custom".
std::string preset_button_text(const std::optional<core::video::Preset>& matched);
// Whether the user may rename and delete it: built-in presets are fixed.
bool preset_editable(const core::video::Preset& preset);

// The menu's actions on the sheet's state.
void apply_preset(OptimizeSheetState& sheet, const core::video::Preset& preset, const VideoEncoders& encoders);
void start_preset_naming(OptimizeSheetState& sheet);
void start_preset_renaming(OptimizeSheetState& sheet, const core::video::Preset& matched);
void delete_preset(OptimizeSheetState& sheet, const std::filesystem::path& presets_path,
                   const core::video::Preset& matched);
// Saves (a new preset, or the new name) or cancels the naming; save wins over cancel. A
// failed save keeps the naming open with its error.
void act_on_naming(OptimizeSheetState& sheet, const std::filesystem::path& presets_path, bool save, bool cancel);

// The dropdown and its menu (`preset_menu`), drawn in the Preset row.
void preset_dropdown(Ui& ui, OptimizeSheetState& sheet, const std::vector<core::video::Preset>& presets,
                     const std::optional<core::video::Preset>& matched, const std::filesystem::path& presets_path,
                     const VideoEncoders& encoders);
void preset_menu(Ui& menu, OptimizeSheetState& sheet, const std::vector<core::video::Preset>& presets,
                 const std::optional<core::video::Preset>& matched, const std::filesystem::path& presets_path,
                 const VideoEncoders& encoders);
// The name field with Save and Cancel; sets `save` (a click, or Enter leaving the field) and
// `cancel` (a click, or Escape, which the field keeps from closing the sheet).
void preset_name_row(Ui& ui, PresetNaming& naming, bool& save, bool& cancel);

}  // namespace fotarium::app::ui
