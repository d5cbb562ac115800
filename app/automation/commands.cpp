#include "app/automation/commands.h"

#include <charconv>
#include <cmath>

#include "app/automation/job_commands.h"
#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "core/catalogue/library.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"
#include "media/encode.h"
#include "media/picture_decoding.h"
#include "media/runtime.h"

namespace fotarium::app {

namespace {

std::optional<double> number(std::string_view text) {
  auto value = core::parse_decimal_text(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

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

// A wait whose deadline is the argument's seconds from now (`otherwise` without one).
AutomationOutcome wait_seconds(AutomationRunner& runner, AutomationWait::Kind kind, std::string_view argument,
                               double otherwise) {
  double seconds = argument.empty() ? otherwise : number(argument).value_or(-1);
  if (seconds < 0) return std::unexpected("give the seconds to wait");
  auto span = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  return set_wait(runner, kind, runner.now + span);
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

// The answer every later question which files a tool works on gets at once.
AutomationOutcome marked_answer(AutomationRunner&, AppState& state, std::string_view argument) {
  std::string_view word = core::trim_white_space(argument);
  if (word == "marked") state.scope_answer = ScopeAnswer::marked;
  else if (word == "selected") state.scope_answer = ScopeAnswer::selected;
  else if (word == "cancel") state.scope_answer = ScopeAnswer::cancel;
  else if (word == "off") state.scope_answer.reset();
  else return std::unexpected("usage: marked-answer marked|selected|cancel|off");
  return std::nullopt;
}

}  // namespace

std::vector<AutomationCommand> automation_registry() {
  return {
      {"echo", "echo TEXT", [](AutomationRunner&, AppState&, std::string_view) -> AutomationOutcome { return std::nullopt; }},
      {"wait", "wait [SECONDS]",
       [](AutomationRunner& r, AppState&, std::string_view a) { return wait_seconds(r, AutomationWait::Kind::until, a, 1); }},
      {"wait-scan", "wait-scan",
       [](AutomationRunner& r, AppState&, std::string_view) { return set_wait(r, AutomationWait::Kind::scan, r.now); }},
      {"wait-thumbnails", "wait-thumbnails [SECONDS]",
       [](AutomationRunner& r, AppState&, std::string_view a) {
         return wait_seconds(r, AutomationWait::Kind::thumbnails, a, 30);
       }},
      {"wait-jobs", "wait-jobs",
       [](AutomationRunner& r, AppState&, std::string_view) { return set_wait(r, AutomationWait::Kind::jobs, r.now); }},
      {"wait-saved", "wait-saved",
       [](AutomationRunner& r, AppState&, std::string_view) { return set_wait(r, AutomationWait::Kind::saved, r.now); }},
      {"screenshot", "screenshot PATH",
       [](AutomationRunner& r, AppState&, std::string_view a) -> AutomationOutcome {
         if (a.empty()) return std::unexpected("give the file to save the screenshot in");
         if (!r.window.request_screenshot) return std::unexpected("this window takes no screenshots");
         auto slot = std::make_shared<ScreenshotSlot>();
         r.window.request_screenshot(slot);
         r.wait = AutomationWait{AutomationWait::Kind::screenshot, r.now, std::filesystem::path(a), slot};
         return std::nullopt;
       }},
      {"scale", "scale PIXELS-PER-POINT",
       [](AutomationRunner& r, AppState&, std::string_view a) -> AutomationOutcome {
         auto value = number(a);
         if (!value || *value <= 0) return std::unexpected("give the pixels per point");
         set_wait(r, AutomationWait::Kind::until, r.now + std::chrono::milliseconds(400));
         return static_cast<float>(*value);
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
      {"rate", "rate FILE STARS", rate},
      {"favorite", "favorite FILE", favorite},
      {"marked-answer", "marked-answer marked|selected|cancel|off", marked_answer},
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
      {"quit", "quit",
       [](AutomationRunner&, AppState& s, std::string_view) -> AutomationOutcome {
         s.quit_requested = true;
         return std::nullopt;
       }},
  };
}

AutomationOutcome run_automation_command(AutomationRunner& runner, AppState& state, std::string_view word,
                                         std::string_view argument) {
  for (const AutomationCommand& command : runner.registry) {
    if (command.name == word) return command.run(runner, state, argument);
  }
  return std::unexpected("unknown command");
}

std::expected<void, std::string> save_screenshot_png(const std::filesystem::path& path,
                                                     const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                                     std::uint32_t height) {
  media::RgbaImage image{rgba, width, height};
  auto runtime = media::media_runtime_start();
  return media::wic_save_picture(image, path, media::ContainerFormat::png, media::PixelFormat::rgba32, std::nullopt);
}

}  // namespace fotarium::app
