// The Library tab (thumbnails, storage folders) and the Conversions tab.
#include <algorithm>

#include "app/conversions/conversion_cards.h"
#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/ui/settings_view/settings_view.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/option_row.h"
#include "app/ui/widgets/progress.h"
#include "core/persist/data_folders.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

void thumbnails_card(Ui& ui, AppState& state) {
  core::LibrarySettings& library = state.settings.library;
  option_row(ui, "Thumbnail size", "Pinch or Ctrl+wheel in the grid changes it too.", [&](Ui& control) {
    float size = library.thumbnail_size;
    if (slider_f32(control, control.make_id("settings-thumbnail-size"), size, min_thumbnail_size, max_thumbnail_size,
                   160)) {
      library.thumbnail_size = std::clamp(size, min_thumbnail_size, max_thumbnail_size);
      mark_settings_dirty(state);
    }
    note_settings_control(control, "thumbnail-size", control.layout().used());
  });
  settings_row_separator(ui);
  option_row(ui, "Stack RAW + JPEG pairs", "A RAW file and the JPEG the camera saved with it show as one tile.",
             [&](Ui& control) {
               bool stack = library.stack_raw_pairs;
               Response r = toggle_switch(control, stack);
               note_settings_control(control, "stack-raw-pairs", r.rect);
               if (r.changed) {
                 library.stack_raw_pairs = stack;
                 mark_settings_dirty(state);
                 // The cached view lists are keyed by it: the grid and the list regroup.
                 ++state.view_revision;
               }
             });
}

void storage_card(Ui& ui, AppState&, const SettingsActions& actions) {
  auto folder_row = [&](std::string_view name, std::string_view title, const std::filesystem::path& folder) {
    option_row(ui, title, core::decode_utf8_lossy(folder.native()), [&](Ui& control) {
      Response show = action_button(control, no_icon, "Show", ButtonLook::secondary, true);
      note_settings_control(control, name, show.rect);
      if (show.clicked) {
        std::error_code ignored;  // the folder is opened anyway, and the opening reports
        std::filesystem::create_directories(folder, ignored);
        if (actions.open_folder) actions.open_folder(folder);
      }
    });
  };
  folder_row("show-data-folder", "Library and settings", core::data_dir());
  folder_row("show-cache-folder", "Thumbnails and other caches", core::cache_dir());
}

void conversions_tab(Ui& ui) {
  const Palette& P = theme_colors(ui);
  text_label(ui,
             "Camera conversions turn log footage into normal colour with a .cube LUT. Videos a conversion recognizes "
             "get its badge and a Convert command.",
             13, P.text_dim);
  if (auto note = conversions_note()) {
    show_tinted_note(ui, P, ui.dark() ? kit::rgb(0x3D, 0x9B, 0xFF) : kit::rgb(0x00, 0x6E, 0xE6), 44, *note);
  }
  if (auto editing = conversion_editor_state()) {
    // The editor's card: the view's card with a wider margin.
    settings_card(ui, [&](Ui& inner) { conversion_editor_card(inner, *editing); }, 14);
    return;
  }
  for (const core::Profile& profile : conversion_profiles()) {
    settings_card(ui, [&](Ui& card) { conversion_profile_card(card, profile); });
  }
  conversion_add_import_row(ui);
}

}  // namespace fotarium::app::ui
