#include "app/automation/commands.h"

#include <charconv>
#include <cmath>

#include "app/automation/folder_commands.h"
#include "app/automation/input_commands.h"
#include "app/automation/job_commands.h"
#include "app/automation/library_commands.h"
#include "app/automation/panorama_commands.h"
#include "app/automation/state_report.h"
#include "app/automation/video_preview_commands.h"
#include "app/automation/view_commands.h"
#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/ui/preview_info/preview_info.h"
#include "app/viewer/viewer_mode.h"
#include "core/catalogue/library.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

std::optional<std::size_t> index_argument(std::string_view text) {
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

AutomationOutcome set_wait(AutomationRunner& runner, AutomationWait::Kind kind, SteadyClock::time_point at) {
  runner.wait = AutomationWait{kind, at, {}, {}};
  return std::nullopt;
}

// The current project's file at `index` (in the project's order).
std::expected<const core::MediaFile*, std::string> file_at(AppState& state, std::string_view argument) {
  auto index = index_argument(argument);
  if (!index) return std::unexpected("give the file's number");
  const core::MediaProject* project =
      state.current_project ? core::find_project(state.library, *state.current_project) : nullptr;
  if (!project) return std::unexpected("no project is open");
  if (*index >= project->files.size()) return std::unexpected("the project has no file " + std::string(argument));
  return &project->files[*index];
}

AutomationOutcome rate(AutomationRunner&, AppState& state, std::string_view argument) {
  std::size_t space = argument.find(' ');
  if (space == std::string_view::npos) return std::unexpected("usage: rate FILE STARS");
  auto file = file_at(state, argument.substr(0, space));
  if (!file) return std::unexpected(file.error());
  auto stars = index_argument(core::trim_white_space(argument.substr(space + 1)));
  if (!stars || *stars > 5) return std::unexpected("stars run from 0 to 5");
  // As the number keys do: one undo step, sidecars of RAW files, and the rating the file
  // already has clears it.
  set_rating_or_flag(state, {(*file)->id}, true, static_cast<std::uint8_t>(*stars));
  return std::nullopt;
}

AutomationOutcome favorite(AutomationRunner&, AppState& state, std::string_view argument) {
  auto file = file_at(state, argument);
  if (!file) return std::unexpected(file.error());
  toggle_favorite(state, {(*file)->id});
  return std::nullopt;
}

AutomationOutcome help(AutomationRunner& runner, AppState&, std::string_view) {
  for (const AutomationCommand& command : runner.registry) automation_print(command.name + " — " + command.usage);
  return std::nullopt;
}

AutomationOutcome echo(AutomationRunner&, AppState&, std::string_view argument) {
  automation_print(argument);
  return std::nullopt;
}

AutomationOutcome quit(AutomationRunner&, AppState& state, std::string_view) {
  state.quit_requested = true;
  return std::nullopt;
}

AutomationOutcome print_state(AutomationRunner& runner, AppState& state, std::string_view) {
  automation_print(state_report(state, runner.window, &runner.report_cache));
  return std::nullopt;
}

AutomationOutcome filter(AutomationRunner&, AppState& state, std::string_view argument) {
  auto applied = apply_filter_command(state, automation_words(argument));
  if (!applied) return std::unexpected(applied.error());
  return std::nullopt;
}

AutomationOutcome screenshot(AutomationRunner& runner, AppState&, std::string_view argument) {
  std::filesystem::path path(argument);
  // A folder that cannot be made shows when the file is written.
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  auto slot = std::make_shared<ScreenshotSlot>();
  if (runner.window.request_screenshot) runner.window.request_screenshot(slot);
  runner.wait = AutomationWait{AutomationWait::Kind::screenshot, runner.now, std::string(argument), slot};
  return std::nullopt;
}

const std::vector<AutomationCommand>& builtin_commands() {
  static const std::vector<AutomationCommand> commands = [] {
    std::vector<AutomationCommand> all = {
        {"help", "help", help},
        {"echo", "echo <text>", echo},
        {"quit", "quit", quit},
        {"print-state", "print-state", print_state},
        {"filter", "filter kind|date|flag|stars|favorites|format|subfolders|uploaded|clear …", filter},
        {"screenshot", "screenshot <file.png>", screenshot},
        // Failures of the step undone or redone show as notices; the command itself never fails.
        {"undo", "undo",
         [](AutomationRunner&, AppState& s, std::string_view) -> AutomationOutcome {
           undo(s);
           return std::nullopt;
         }},
        {"redo", "redo",
         [](AutomationRunner&, AppState& s, std::string_view) -> AutomationOutcome {
           redo(s);
           return std::nullopt;
         }},
    };
    for (AutomationCommand& command : input_builtin_commands()) all.push_back(std::move(command));
    for (AutomationCommand& command : view_builtin_commands()) all.push_back(std::move(command));
    for (AutomationCommand& command : library_builtin_commands()) all.push_back(std::move(command));
    return all;
  }();
  return commands;
}

constexpr std::string_view kBuiltinWords[] = {
    "help", "echo", "quit",
    "key", "tap", "drag", "scroll", "pinch", "wait", "wait-scan", "wait-jobs", "wait-thumbnails", "scale", "window",
    "frame-times",
    "view", "sort", "group", "collection", "thumb-size", "sidebar", "inspector", "theme", "appearance", "search",
    "select", "select-all", "deselect", "preview", "sheet", "marked-answer",
    "cull", "mark", "favorite", "undo", "redo", "send", "rescan", "radius", "project", "add-project",
    "remove-project", "recycle", "copy-to", "move-to", "rename-to", "exclude", "include", "place-names-fixture",
    "print-state", "filter", "screenshot",
};

// One feature's command table; a feature that is not built yet has no builder.
struct CommandTable {
  std::string_view feature;
  std::vector<AutomationCommand> (*build)();
};

constexpr CommandTable kCommandTables[] = {
    {"cinematic drift and clips", nullptr},
    {"reels", nullptr},
    {"culling stage and preview", nullptr},
    {"online service and its pages", nullptr},
    {"video editor", nullptr},
    {"video editor extras", nullptr},
    {"video editor text", nullptr},
    {"video editor filters, favourites and looks", nullptr},
    {"video editor sound", nullptr},
    {"video editor motion and multicam", nullptr},
    {"video editor marked range and templates", nullptr},
    {"video editor follow subject", nullptr},
    {"duplicates", nullptr},
    {"video tools", nullptr},
    {"360-degree photos", panorama_commands},
    {"photo editor", nullptr},
    {"locked folders", nullptr},
    {"cull hints", nullptr},
    {"virtual folders", folder_automation_commands},
    {"viewer", viewer_commands},
    {"phones", nullptr},
    {"camera log conversions", nullptr},
    {"photos app and pictures folder", nullptr},
    {"video preview", video_preview_commands},
    {"information panel", preview_info_commands},
    {"file dates", nullptr},
    {"music", nullptr},
    {"watermarks", nullptr},
    {"image export", nullptr},
    {"private-information removal", nullptr},
    {"colour windows and channel mixer", nullptr},
};
static_assert(std::size(kCommandTables) == 31);

// What the existing scripts use until the library commands take their place.
std::vector<AutomationCommand> library_stand_in_commands() {
  return {
      {"wait-saved", "wait-saved",
       [](AutomationRunner& r, AppState&, std::string_view) {
         return set_wait(r, AutomationWait::Kind::saved, r.now);
       }},
      {"add-folder", "add-folder PATH",
       [](AutomationRunner&, AppState& s, std::string_view a) -> AutomationOutcome {
         auto added = add_project_folder(s, a);
         if (!added) return std::unexpected(added.error());
         return std::nullopt;
       }},
      {"rescan", "rescan",
       [](AutomationRunner&, AppState& s, std::string_view) -> AutomationOutcome {
         request_scan_all(s);
         return std::nullopt;
       }},
      {"test-clip", std::string(kTestClipUsage) + ": a generated clip for tests",
       [](AutomationRunner&, AppState& s, std::string_view a) -> AutomationOutcome {
         auto written = test_clip_command(s, a);
         if (!written) return std::unexpected(written.error());
         return std::nullopt;
       }},
      {"sheet-checks", std::string(kSheetChecksUsage),
       [](AutomationRunner&, AppState& s, std::string_view a) -> AutomationOutcome {
         auto ran = sheet_checks_command(s, a);
         if (!ran) return std::unexpected(ran.error());
         return std::nullopt;
       }},
      {"rate", "rate FILE STARS", rate},
      {"favorite", "favorite FILE", favorite},
  };
}

}  // namespace

std::span<const std::string_view> automation_builtin_words() { return kBuiltinWords; }

std::vector<AutomationCommand> automation_registry() {
  std::vector<AutomationCommand> registry;
  for (const CommandTable& table : kCommandTables) {
    if (!table.build) continue;
    for (AutomationCommand& command : table.build()) registry.push_back(std::move(command));
  }
  // The viewer's copy-area selection, until the viewer's own table holds it.
  for (AutomationCommand& command : copy_area_commands()) registry.push_back(std::move(command));
  for (AutomationCommand& command : library_stand_in_commands()) registry.push_back(std::move(command));
  return registry;
}

AutomationOutcome run_automation_command(AutomationRunner& runner, AppState& state, std::string_view word,
                                         std::string_view argument) {
  for (const AutomationCommand& command : builtin_commands()) {
    if (command.name == word) return command.run(runner, state, argument);
  }
  for (const AutomationCommand& command : runner.registry) {
    if (command.name == word) return command.run(runner, state, argument);
  }
  return std::unexpected("unknown command");
}

}  // namespace fotarium::app
