// The cards of the General tab: updates, culling, library, after-upload and appearance.
#include <array>
#include <chrono>
#include <cmath>

#include "app/fileops/file_ops.h"
#include "app/places/place_names.h"
#include "app/state/app_state.h"
#include "app/state/conversion_job.h"
#include "app/state/saving.h"
#include "app/state/upload_options.h"
#include "app/ui/settings_view/settings_view.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/option_row.h"
#include "app/version.h"
#include "core/service_site.h"
#include "core/settings_keys.h"
#include "core/text/numbers.h"
#include "core/viewer.h"
#include "platform/system/program_version.h"

namespace fotarium::app::ui {

namespace {

const std::string domain(core::service_site_name);

// A switch row on a flag of the settings' keys; true when it changed this frame.
bool key_switch_row(Ui& ui, std::string_view name, std::string_view title, std::string_view hint, bool& value) {
  bool changed = false;
  option_row(ui, title, hint, [&](Ui& control) {
    Response r = toggle_switch(control, value);
    note_settings_control(control, name, r.rect);
    changed = r.changed;
  });
  return changed;
}

std::string plural(std::int64_t n, std::string_view unit, bool s) {
  return std::to_string(n) + " " + std::string(unit) + (s ? "s" : "");
}

double seconds_since_1970() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// --- Updates -----------------------------------------------------------------------------------

bool updates_busy(AppState& state) {
  return fileops_any_unfinished(*state.file_jobs) || conversion_running(conversion_job_state());
}

std::string last_check_text(std::optional<double> last_check, double now) {
  if (!last_check) return "Not checked yet";
  double whole_now = std::floor(now);
  double age_seconds = (now < 0 || *last_check > whole_now) ? 0 : whole_now - *last_check;
  auto age = static_cast<std::int64_t>(std::floor(age_seconds));
  if (age < 60) return "Last checked just now";
  if (age >= 86400 && age < 172800) return "Last checked yesterday";
  std::string amount;
  if (age < 3600) {
    amount = plural(age / 60, "minute", age / 60 >= 2);
  } else if (age < 86400) {
    amount = plural(age / 3600, "hour", age / 3600 >= 2);
  } else {
    amount = plural(age / 86400, "day", true);
  }
  return "Last checked " + amount + " ago";
}

std::string update_status_text(const UpdateStatus& status, std::optional<double> last_check, double now) {
  using namespace update_status;
  if (std::holds_alternative<Checking>(status)) return "Checking…";
  if (std::holds_alternative<UpToDate>(status)) return "Up to date";
  if (const auto* a = std::get_if<Available>(&status)) return a->version + " is available";
  if (const auto* d = std::get_if<Downloading>(&status)) {
    float fraction = std::clamp(d->fraction, 0.0f, 1.0f);
    return "Downloading " + d->version + "… " + std::to_string(static_cast<int>(fraction * 100)) + " %";
  }
  if (const auto* r = std::get_if<Ready>(&status)) return r->version + " is ready to install";
  if (std::holds_alternative<Failed>(status)) return "Check failed";
  return last_check_text(last_check, now);
}

namespace {

// The one action that fits the status. A refused restart is shown under the line until the
// next press or another status.
void update_action_button(Ui& ui, AppState& state, const UpdateStatus& status, bool busy,
                          std::optional<std::string>& restart_error) {
  using namespace update_status;
  if (std::holds_alternative<Checking>(status) || std::holds_alternative<Downloading>(status)) return;
  if (std::holds_alternative<Available>(status)) {
    Response install = stock_button(ui, "Install Update…", true, true);
    note_settings_control(ui, "update-action", install.rect);
    if (install.clicked) start_update_download();
    return;
  }
  if (std::holds_alternative<Ready>(status)) {
    Response restart = stock_button(ui, "Restart to Update", true, !busy);
    note_settings_control(ui, "update-action", restart.rect);
    if (restart.clicked) {
      restart_error = restart_to_update(busy);
      // The program ends and the exit installs the staged update.
      if (!restart_error) state.quit_requested = true;
    }
    return;
  }
  Response check = stock_button(ui, "Check Now", false, true);
  note_settings_control(ui, "update-action", check.rect);
  if (check.clicked) check_for_updates_now();
}

}  // namespace

void updates_card(Ui& ui, AppState& state) {
  const Palette& P = theme_colors(ui);
  strong_label(ui, "Updates", 14, P.text);
  ui.add_space(2);
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    line_label(row, "Installed", 13, P.text);
    line_label(row, std::string(platform::system::product_version()) + " (" + build_number + ")", 13, P.text_dim);
  });
  UpdateStatus status = updater_status();
  bool busy = updates_busy(state);
  auto& restart_error = ui.ctx().memory().kept<std::optional<std::string>>(ui.make_id("update-restart-error"));
  if (!std::holds_alternative<update_status::Ready>(status)) restart_error.reset();
  ui.child(
      kit::Direction::left_to_right, Vec2(ui.available_width(), 0),
      [&](Ui& row) {
        line_label(row, update_status_text(status, state.settings.updates.last_check, seconds_since_1970()), 13,
                   P.text);
        row.child(kit::Direction::right_to_left, Vec2(row.available_width(), 0),
                  [&](Ui& right) { update_action_button(right, state, status, busy, restart_error); });
      },
      [](kit::Layout& l) { l.cross(kit::Align::center, 28); });
  if (restart_error)
    note_settings_control(ui, "update-restart-error", text_label(ui, *restart_error, 12.5f, P.warning).rect);
  bool automatic = state.settings.updates.check_automatically;
  if (key_switch_row(ui, "check-automatically", "Check for updates automatically",
                     "Shortly after launch, then once a day.", automatic)) {
    state.settings.updates.check_automatically = automatic;
    set_automatic_update_checks(automatic);
    mark_settings_dirty(state);
  }
  text_label(ui,
             "Updates come from " + std::string(update_site_host) +
                 " and are installed only with a correct checksum and release signature, never while files are "
                 "being copied, made smaller or turned into a reel.",
             12.5f, P.text_dim);
}

// --- Culling and library options -----------------------------------------------------------------

void cull_options_card(Ui& ui, AppState& state) {
  bool advance = state.settings.cull.auto_advance;
  if (key_switch_row(ui, "auto-advance", "Move to the next photo after flagging",
                     "In Cull mode, P, X, U and the stars go on to the next photo.", advance)) {
    state.settings.cull.auto_advance = advance;
    mark_settings_dirty(state);
  }
  settings_row_separator(ui);
  bool sidecars = state.settings.cull.xmp_sidecars;
  if (key_switch_row(ui, "xmp-sidecars", "Save flags and ratings of RAW files in XMP sidecars",
                     "Lightroom, Bridge, Capture One and Photo Mechanic read them. The RAW files are never changed.",
                     sidecars)) {
    state.settings.cull.xmp_sidecars = sidecars;
    mark_settings_dirty(state);
  }
}

void library_options_card(Ui& ui, AppState& state) {
  core::Settings& settings = state.settings;
  bool hints = core::settings_flag(settings, "cullHints").value_or(false);
  if (key_switch_row(ui, "cull-hints", "Show hints for blurry photos",
                     "Photos much less sharp than the rest of the project get a grey “Blurry” hint. Only a hint: "
                     "nothing is flagged or hidden.",
                     hints)) {
    if (hints)
      core::set_settings_value(settings, "cullHints", true);
    else
      core::settings_remove_extra(settings, "cullHints");
    mark_settings_dirty(state);
  }
  settings_row_separator(ui);
  bool places = core::settings_flag(settings, "placeNames").value_or(true);
  if (key_switch_row(ui, "place-names", "Look up place names",
                     "Group › Location titles places by the nearest town (“Near Bansko”). The centre of each place is "
                     "sent to OpenStreetMap, one at a time; names are kept on this computer.",
                     places)) {
    core::set_settings_value(settings, "placeNames", places);
    place_names_set_enabled(places);
    mark_settings_dirty(state);
  }
  settings_row_separator(ui);
  std::uint64_t marks = core::viewer_marks_size();
  option_row(ui, "Viewer flags",
             "Flags and stars given in the viewer to folders that aren’t projects are kept on this computer, not in "
             "the folders (" +
                 core::format_size(static_cast<std::int64_t>(marks)) + ").",
             [&](Ui& control) {
               Response clear = action_button(control, no_icon, "Clear", ButtonLook::secondary, marks != 0);
               note_settings_control(control, "clear-viewer-marks", clear.rect);
               control.ctx().tooltip(clear,
                                     "Forget the flags and stars given in the viewer to folders that aren’t projects");
               if (clear.clicked) core::viewer_marks_clear();
             });
  settings_row_separator(ui);
  bool hide = core::settings_flag(settings, "hideVelporasSignedOut").value_or(false);
  if (key_switch_row(ui, "hide-signed-out", "Hide " + domain + " features while signed out",
                     "The " + domain + " section, menus, filter and badges stay out of sight until you sign in.",
                     hide)) {
    if (hide)
      core::set_settings_value(settings, "hideVelporasSignedOut", true);
    else
      core::settings_remove_extra(settings, "hideVelporasSignedOut");
    mark_settings_dirty(state);
  }
}

// --- After uploading ---------------------------------------------------------------------------

namespace {

struct PageKind {
  const char* key;
  const char* plural;
  const char* noun;
};
constexpr std::array<PageKind, 6> page_kinds{{
    {"gallery", "Galleries", "gallery"},
    {"hobbyGallery", "Hobby galleries", "hobby gallery"},
    {"sight", "Sights", "sight"},
    {"event", "Events", "event"},
    {"travelPost", "Travel posts", "travel post"},
    {"velpora", "Velporas", "velpora"},
}};

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string upload_move_hint(const core::TypeOptions& options, const std::vector<core::MediaProject>& projects) {
  if (!options.move_after) return "Leave in place";
  if (const auto* folder = std::get_if<core::MoveAfterFolder>(&*options.move_after)) {
    bool known = std::any_of(projects.begin(), projects.end(),
                             [&](const core::MediaProject& p) { return p.id == folder->project_id; });
    if (!known) return "Its project was removed: files stay where they are until a folder is chosen again";
  }
  return "Move to " + core::folder_path_label(*options.move_after, projects);
}

void after_upload_card(Ui& ui, Color text, Color dim, AppState& state) {
  strong_label(ui, "After uploading to " + domain, 14, text);
  text_label(
      ui, "Choose a folder in the upload window. Files move only after " + domain + " confirms them; failed ones stay.",
      12.5f, dim);
  core::UploadOptions all = core::read_upload_options(state.settings);
  // "Leave in Place" with its icon is wider than the row's usual control.
  constexpr float leave_in_place_room = 156;
  for (const PageKind& kind : page_kinds) {
    core::TypeOptions options;
    if (auto it = all.find(kind.key); it != all.end()) options = it->second;
    bool had_target = options.move_after.has_value();
    bool changed = false;
    settings_row_separator(ui);
    ui.child(kit::Direction::top_down, Vec2(ui.available_width(), 0), [&](Ui& row) {
      option_row(row, kind.plural, upload_move_hint(options, state.library.projects), [&](Ui& control) {
        if (!had_target) return;
        Response leave = action_button(control, 10, "Leave in Place", ButtonLook::secondary, true);
        note_settings_control(control, std::string("leave-in-place:") + kind.key, leave.rect);
        control.ctx().tooltip(leave, "Don’t move " + lower_ascii(kind.plural) + " uploads");
        if (leave.clicked) {
          options.move_after.reset();
          changed = true;
        }
      }, had_target ? leave_in_place_room : 120);
      if (had_target) {
        row.child(
            kit::Direction::left_to_right, Vec2(row.available_width(), 0),
            [&](Ui& line) {
              line.add_space(16);
              Response only = toggle_switch(line, options.only_when_creating);
              note_settings_control(line, std::string("only-when-creating:") + kind.key, only.rect);
              if (only.changed) changed = true;
              line_label(line, std::string("Only when creating a new ") + kind.noun, 13, dim);
            },
            [](kit::Layout& l) { l.cross(kit::Align::center, 28); });
      }
    });
    if (changed) set_upload_move_option(state, kind.key, options);
  }
}

// --- Appearance --------------------------------------------------------------------------------

std::string appearance_setting(const core::Settings& settings) {
  auto text = core::settings_text(settings, "appearance");
  if (text && (*text == "light" || *text == "dark" || *text == "system")) return *text;
  return "light";
}

void set_appearance_setting(core::Settings& settings, std::string_view text) {
  core::set_settings_value(settings, "appearance", text);
}

void appearance_card(Ui& ui, AppState& state) {
  static const char* const values[] = {"light", "dark", "system"};
  std::string current = appearance_setting(state.settings);
  std::size_t selected = current == "dark" ? 1 : current == "system" ? 2 : 0;
  option_row(ui, "Appearance", "", [&](Ui& control) {
    const std::vector<SegmentedOption> options = {{"Light", ""}, {"Dark", ""}, {"System", ""}};
    std::optional<std::size_t> picked = segmented_choice(control, "appearance", options, selected);
    note_settings_control(control, "appearance", control.layout().used());
    if (picked) {
      set_appearance_setting(state.settings, values[*picked]);
      mark_settings_dirty(state);
    }
  });
}

}  // namespace fotarium::app::ui
