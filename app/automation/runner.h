// Automation mode: with FOTARIUM_AUTOMATION naming a script, the running application plays
// the script's commands against its own window, one line after another, pausing where a
// command asks to wait and feeding synthetic input to the toolkit. Its console lines go
// to standard output: "automation: {line}" for each line run, "automation error: …" for
// each failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/kit/input.h"

namespace fotarium::app {

struct AppState;
struct AutomationRunner;

using SteadyClock = std::chrono::steady_clock;

// Where the window puts a screenshot that was asked for.
struct ScreenshotSlot {
  std::mutex mutex;
  std::optional<std::vector<std::uint8_t>> rgba;  // top row first
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AutomationWait {
  enum class Kind : std::uint8_t { until, scan, thumbnails, jobs, screenshot, saved };
  Kind kind = Kind::until;
  SteadyClock::time_point at;  // the deadline of until and thumbnails; the start of the others
  std::filesystem::path path;  // screenshot
  std::shared_ptr<ScreenshotSlot> slot;
};

// What a command gives back: an error text, or success with a new pixels-per-point value.
using AutomationOutcome = std::expected<std::optional<float>, std::string>;

struct AutomationCommand {
  std::string name;
  std::string usage;
  std::function<AutomationOutcome(AutomationRunner&, AppState&, std::string_view argument)> run;
};

// What the window does for the runner.
struct AutomationWindow {
  std::function<void(double seconds)> repaint_after;
  // Asks for the next drawn frame's pixels in the slot.
  std::function<void(std::shared_ptr<ScreenshotSlot>)> request_screenshot;
};

struct AutomationRunner {
  AutomationWindow window;      // the window of the current step
  SteadyClock::time_point now;  // the current step's time, from which commands wait
  std::vector<std::string> lines;
  std::vector<AutomationCommand> registry;
  std::vector<ui::kit::KeyEvent> pending_events;
  std::optional<AutomationWait> wait;
  std::size_t next_line = 0;
  std::uint32_t frames = 0;
  std::uint32_t idle_frames = 0;
};

// Batches of synthetic key events, and simulated file drags (paths, pointer position,
// drop or hover), filled by commands and emptied one a frame by the raw-input hook.
struct AutomationFileEntry {
  std::vector<std::string> paths;
  ui::kit::Vec2 pos;
  bool drop = true;
};
struct AutomationQueues {
  std::mutex input_mutex;
  std::deque<std::vector<ui::kit::KeyEvent>> input;
  std::mutex file_mutex;
  std::deque<AutomationFileEntry> files;
};
AutomationQueues& automation_queues();

// The runner for the script that FOTARIUM_AUTOMATION names; none without the variable or
// when the script cannot be read (then reported once).
std::optional<AutomationRunner> automation_load();
// A runner for a script's text, with the command registry.
AutomationRunner automation_from_text(std::string_view text);

// Once per frame from the frame logic; the pixels per point a command asked for, if any.
std::optional<float> automation_step(AutomationRunner& runner, AppState& state, const AutomationWindow& window,
                                     SteadyClock::time_point now = SteadyClock::now());

// From the raw-input hook: the runner's events and one queued batch and file entry.
void feed_automation_input(AutomationRunner* runner, ui::kit::FrameInput& input);

// Writes one console line ("automation: …") with a line feed, at once.
void automation_print(std::string_view line);

}  // namespace fotarium::app
