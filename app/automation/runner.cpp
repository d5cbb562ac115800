#include "app/automation/runner.h"

#include <imgui.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>

#include "app/automation/commands.h"
#include "app/fileops/file_ops.h"
#include "app/state/app_state.h"
#include "app/state/metadata_results.h"
#include "core/persist/file_io.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

bool work_pending(const AppState& state) {
  return !state.thumbnails.frame_requests.empty() || !state.thumbnails.pending.empty() || !state.scan_queue.empty() ||
         metadata_work_pending(state);
}

bool input_batch_waiting() {
  AutomationQueues& queues = automation_queues();
  std::lock_guard lock(queues.input_mutex);
  return !queues.input.empty();
}

// Whether the wait is over; a screenshot that arrived is saved here.
bool wait_satisfied(const AutomationWait& wait, AutomationRunner& runner, AppState& state,
                    const AutomationWindow& window, SteadyClock::time_point now) {
  using Kind = AutomationWait::Kind;
  switch (wait.kind) {
    case Kind::until:
      return now >= wait.at;
    case Kind::scan:
      return (state.scan_queue.empty() && state.scanning.empty()) || now - wait.at > std::chrono::seconds(60);
    case Kind::thumbnails:
      return runner.idle_frames > 5 || now >= wait.at;
    case Kind::jobs:
      return (!fileops_any_unfinished(*state.file_jobs) && !any_activity_running(state.activities)) ||
             now - wait.at > std::chrono::seconds(120);
    case Kind::saved:
      if (save_pending(state)) return false;
      {
        // A failed write not yet taken by the state makes the library dirty again next frame.
        std::lock_guard lock(state.saver->mutex);
        if (state.saver->running || state.saver->last_error) return false;
      }
      automation_print("automation: saved revision " + std::to_string(state.saved_revision));
      return true;
    case Kind::screenshot: {
      std::optional<std::vector<std::uint8_t>> rgba;
      std::uint32_t width = 0, height = 0;
      {
        std::lock_guard lock(wait.slot->mutex);
        rgba = std::move(wait.slot->rgba);
        width = wait.slot->width;
        height = wait.slot->height;
      }
      if (rgba) {
        auto saved = save_screenshot_png(std::filesystem::path(wait.path), *rgba, width, height);
        if (saved) {
          automation_print("automation: saved " + wait.path + " (" + std::to_string(width) + "×" +
                           std::to_string(height) + ")");
        } else {
          automation_print("automation error: screenshot " + wait.path + ": " + saved.error());
        }
        return true;
      }
      if (now - wait.at > std::chrono::seconds(10)) {
        automation_print("automation error: no screenshot came back");
        return true;
      }
      if (window.repaint_after) window.repaint_after(0);
      return false;
    }
  }
  return true;
}

}  // namespace

AutomationQueues& automation_queues() {
  static AutomationQueues queues;
  return queues;
}

void automation_print(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

AutomationRunner automation_from_text(std::string_view text) {
  AutomationRunner runner;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = core::trim_white_space(line);
    if (!line.empty() && !line.starts_with('#')) runner.lines.emplace_back(line);
    start = end + 1;
  }
  runner.registry = automation_registry();
  return runner;
}

std::optional<AutomationRunner> automation_load() {
  const char* script = std::getenv("FOTARIUM_AUTOMATION");
  if (!script || !*script) return std::nullopt;
  auto text = core::read_file(script);
  if (!text) {
    automation_print("automation error: can't read " + std::string(script) + ": " + text.error().message());
    return std::nullopt;
  }
  return automation_from_text(*text);
}

std::optional<float> automation_step(AutomationRunner& runner, AppState& state, const AutomationWindow& window,
                                     SteadyClock::time_point now) {
  std::optional<float> scale;
  runner.window = window;
  runner.now = now;
  ++runner.frames;
  if (runner.frames >= 3) {
    runner.idle_frames = work_pending(state) ? 0 : runner.idle_frames + 1;
    while (true) {
      if (runner.wait) {
        if (!wait_satisfied(*runner.wait, runner, state, window, now)) break;
        runner.wait.reset();
      }
      if (input_batch_waiting()) break;
      if (runner.next_line >= runner.lines.size()) break;
      const std::string& line = runner.lines[runner.next_line++];
      automation_print("automation: " + line);
      auto [word, argument] = split_command_line(line);
      AutomationOutcome outcome = run_automation_command(runner, state, word, argument);
      if (!outcome) {
        automation_print("automation error: " + line + ": " + outcome.error());
      } else if (*outcome) {
        scale = *outcome;
      }
    }
  }
  if (window.repaint_after) window.repaint_after(0.05);
  return scale;
}

std::pair<std::string, std::string> split_command_line(std::string_view line) {
  std::size_t at = 0;
  std::size_t split = line.size();
  while (at < line.size()) {
    std::size_t here = at;
    if (core::is_white_space(core::next_code_point(line, at))) {
      split = here;
      break;
    }
  }
  return {std::string(line.substr(0, split)), std::string(core::trim_white_space(line.substr(split)))};
}

std::vector<std::string_view> automation_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0, start = 0;
  while (at < text.size()) {
    std::size_t here = at;
    if (core::is_white_space(core::next_code_point(text, at))) {
      if (here > start) words.push_back(text.substr(start, here - start));
      start = at;
    }
  }
  if (start < text.size()) words.push_back(text.substr(start));
  return words;
}

void apply_automation_pointer(const AutomationPointer& pointer, ImGuiIO& io) {
  if (!pointer.active) return;
  io.MousePos = pointer.known ? pointer.pos : ImVec2(-FLT_MAX, -FLT_MAX);
  io.MouseDown[0] = pointer.down[0];
  io.MouseDown[1] = pointer.down[1];
}

void feed_automation_input(AutomationRunner* runner, ui::kit::FrameInput& input, AutomationPointer& pointer) {
  if (!runner) return;
  AutomationFrame events = std::exchange(runner->pending_events, {});
  AutomationQueues& queues = automation_queues();
  {
    std::lock_guard lock(queues.input_mutex);
    if (!queues.input.empty()) {
      events.insert(events.end(), queues.input.front().begin(), queues.input.front().end());
      queues.input.pop_front();
    }
  }
  using Kind = AutomationEvent::Kind;
  for (const AutomationEvent& event : events) {
    switch (event.kind) {
      case Kind::key:
        input.events.push_back(event.key);
        break;
      case Kind::pointer_moved:
      case Kind::touch:
        pointer.active = pointer.known = true;
        pointer.pos = event.pos;
        break;
      case Kind::button:
        pointer.active = pointer.known = true;
        pointer.pos = event.pos;
        pointer.down[event.button == 0 ? 0 : 1] = event.pressed;
        break;
      case Kind::pointer_gone:
        pointer.active = true;
        pointer.known = false;
        break;
      case Kind::wheel: {
        ui::kit::WheelEvent wheel;
        wheel.delta = event.delta;
        wheel.unit = ui::kit::WheelUnit::points;
        input.wheel.push_back(wheel);
        break;
      }
      case Kind::zoom:
        input.zoom *= event.factor;
        break;
    }
  }
  std::optional<AutomationFileEntry> entry;
  {
    std::lock_guard lock(queues.file_mutex);
    if (!queues.files.empty()) {
      entry = std::move(queues.files.front());
      queues.files.pop_front();
    }
  }
  if (entry) {
    pointer.active = pointer.known = true;
    pointer.pos = entry->pos;
  }
  if (entry && entry->drop) {
    ui::kit::FileDrop drop;
    drop.paths = std::move(entry->paths);
    drop.pos = entry->pos;
    drop.pos_known = true;
    input.drops = {std::move(drop)};
  }
}

}  // namespace fotarium::app
