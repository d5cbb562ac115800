// The settings view: the body and footer of the sheet "settings". The body is a tab bar
// over the cards of one tab; every control writes its value into the state at once and
// marks the settings changed, and the state's debounced save writes settings.json. There
// is no Apply or Cancel: "Done" only closes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/labels.h"
#include "app/updater_status.h"
#include "core/settings.h"
#include "core/uploads.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// What the view hands to the desktop; the defaults are the shell's, tests put their own.
struct SettingsActions {
  std::function<void(const std::filesystem::path&)> open_folder;
  std::function<void(std::string_view)> open_link;
  std::function<std::optional<std::filesystem::path>(std::string_view title)> pick_folder;
  // The text of the About tab's formats card, built on the probe's thread.
  std::function<std::string()> probe_formats;
};
const SettingsActions& default_settings_actions();

inline constexpr std::string_view settings_sheet_id = "settings";
inline constexpr float settings_sheet_width = 600;
inline constexpr float settings_sheet_body_height = 560;

// The labels of the tab bar, in its order.
inline constexpr const char* settings_tab_labels[] = {"General", "Library", "Conversions", "Phones", "About"};

// The body: the tab bar and the cards of `tab`. Picking another tab replaces the state's
// open sheet by a Settings sheet on that tab; its cards show from the next frame on.
void settings_sheet_body(Ui& ui, float content_width, std::uint8_t tab, AppState& state,
                         const SettingsActions& actions = default_settings_actions());
// The footer: "Done" at the right end; sets `close` when pressed.
void settings_sheet_footer(Ui& ui, bool& close);

// A card of the view: inner margins (12 pt unless told), 12-pt corners, a 1-pt outline, the
// card fill; its items 2 pt apart across the whole width.
void settings_card(Ui& ui, const std::function<void(Ui&)>& content, float margin = 12);
// A full-width strip 1 pt high with a line through it.
void settings_row_separator(Ui& ui);

// Where the view's named controls were drawn in this frame, so that automation and tests find
// them by name ("cull-hints", "update-action", "settings-tabs", …).
void note_settings_control(Ui& ui, std::string_view name, const Rect& rect);
std::optional<Rect> settings_control_rect(kit::Context& ctx, std::string_view name);

// The card colours of the view.
Color settings_card_fill(bool dark);
Color settings_card_outline(bool dark);

// --- General ---------------------------------------------------------------------------------

// Whether installing an update must wait: a file job is queued or running, or another job
// that holds updates back (a conversion) runs.
bool updates_busy(AppState& state);
// The status line's text; `last_check` and `now` (seconds since 1970) give the Idle text.
std::string update_status_text(const UpdateStatus& status, std::optional<double> last_check, double now);
// "Last checked …" for a check `last_check` seconds since 1970 at `now`; "Not checked yet"
// without one.
std::string last_check_text(std::optional<double> last_check, double now);

void updates_card(Ui& ui, AppState& state);
void cull_options_card(Ui& ui, AppState& state);
void library_options_card(Ui& ui, AppState& state);
// The after-upload row's hint: "Leave in place", "Move to " and the folder, or that the
// target's project was removed.
std::string upload_move_hint(const core::TypeOptions& options, const std::vector<core::MediaProject>& projects);
void after_upload_card(Ui& ui, Color text, Color dim, AppState& state);
void appearance_card(Ui& ui, AppState& state);

// "light", "dark" or "system": the stored "appearance" when it is exactly one of them, else
// "light".
std::string appearance_setting(const core::Settings& settings);
// Stores the text under "appearance" (the caller marks the settings changed).
void set_appearance_setting(core::Settings& settings, std::string_view text);

// --- Library and Conversions -------------------------------------------------------------------

inline constexpr float min_thumbnail_size = 120;
inline constexpr float max_thumbnail_size = 400;
void thumbnails_card(Ui& ui, AppState& state);
void storage_card(Ui& ui, AppState& state, const SettingsActions& actions);
void conversions_tab(Ui& ui);

// --- Phones ------------------------------------------------------------------------------------

// One choice of a set: the radio circle, the label and the hint; true when clicked or
// activated from the keyboard this frame. Changes nothing itself.
bool radio_option_row(Ui& ui, std::string_view label, std::string_view hint, bool selected);
void phone_auto_import_card(Ui& ui, AppState& state, const SettingsActions& actions);
void android_receive_card(Ui& ui, AppState& state);
void phone_firewall_card(Ui& ui, AppState& state);
void iphone_card(Ui& ui, AppState& state, const SettingsActions& actions);

// --- About -------------------------------------------------------------------------------------

// The formats text of the About tab, built once per run on a thread of its own; empty while
// it is being built.
struct FormatsSlot {
  std::mutex mutex;
  std::optional<std::string> text;
  double started = 0;  // the toolkit's time when the slot was made
};
// The probe thread's body: builds the text with `probe` and stores it; a probe that fails
// stores the reason instead, so the card never waits for ever.
void formats_probe(const std::shared_ptr<FormatsSlot>& slot, const std::function<std::string()>& probe);
// The run's slot, kept in the toolkit's memory; made (and its thread started) on first use.
std::shared_ptr<FormatsSlot> formats_slot(kit::Context& ctx, const SettingsActions& actions);
inline constexpr double formats_probe_patience = 30;  // seconds before the card gives up waiting
std::string formats_failure_text(std::string_view reason);

void about_header_card(Ui& ui, const Palette& colors);
void formats_card(Ui& ui, const Palette& colors, FormatsSlot& slot);
void download_page_card(Ui& ui, const Palette& colors, const SettingsActions& actions);
void about_tab(Ui& ui, const SettingsActions& actions);

}  // namespace fotarium::app::ui
