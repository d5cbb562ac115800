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
#include <utility>
#include <vector>

#include "app/ui/kit/input.h"

struct ImGuiIO;

namespace fotarium::app {

struct AppState;
struct AutomationRunner;

using SteadyClock = std::chrono::steady_clock;

// Where the window puts a screenshot that was asked for: RGBA, premultiplied alpha, top
// row first.
struct ScreenshotSlot {
  std::mutex mutex;
  std::optional<std::vector<std::uint8_t>> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AutomationWait {
  enum class Kind : std::uint8_t { until, scan, thumbnails, jobs, screenshot, saved };
  Kind kind = Kind::until;
  SteadyClock::time_point at;  // the deadline of until and thumbnails; the start of the others
  std::string path;            // screenshot, as the script wrote it
  std::shared_ptr<ScreenshotSlot> slot;
};

// What a command gives back: an error text, or success with a new pixels-per-point value.
using AutomationOutcome = std::expected<std::optional<float>, std::string>;

struct AutomationCommand {
  std::string name;
  std::string usage;
  std::function<AutomationOutcome(AutomationRunner&, AppState&, std::string_view argument)> run;
};

// One synthetic input event, in points. Keys, the wheel and zoom go to the kit's frame
// input; the pointer events move the pointer that the toolkit reads before the frame, where
// the system's pointer would have put it.
struct AutomationEvent {
  enum class Kind : std::uint8_t { key, pointer_moved, button, touch, pointer_gone, wheel, zoom };
  enum class Touch : std::uint8_t { start, move, end };
  Kind kind = Kind::key;
  ui::kit::KeyEvent key;        // key
  ui::kit::Vec2 pos;            // pointer_moved, button, touch
  int button = 0;               // button: 0 primary, 1 secondary
  bool pressed = false;         // button
  ui::kit::Modifiers modifiers;  // button
  Touch touch = Touch::start;   // touch (device 1, finger 1)
  ui::kit::Vec2 delta;          // wheel, points; positive y scrolls up
  float factor = 1;             // zoom; above 1 zooms in
};
using AutomationFrame = std::vector<AutomationEvent>;

// The pointer as synthetic input left it; once a script moved it, it stands in for the
// system's pointer.
struct AutomationPointer {
  bool active = false;
  bool known = false;
  ui::kit::Vec2 pos;
  bool down[2] = {false, false};
};

// What the window does for the runner.
struct AutomationWindow {
  std::function<void(double seconds)> repaint_after;
  // Asks for the next drawn frame's pixels in the slot.
  std::function<void(std::shared_ptr<ScreenshotSlot>)> request_screenshot;
  // Leaves the maximised state and sets the inner size, in points.
  std::function<void(float width, float height)> resize;
  ui::kit::Vec2 screen_size;               // points
  std::deque<float>* frame_times = nullptr;  // milliseconds, oldest first
  std::optional<float> grid_top;           // the grid's scroll position as it recorded it
};

struct ViewFiles;

// The shown names' part of the last report, kept while the view and the project's files
// stay the same: a report over a large project lists every name, and a script reports
// after each small change.
struct StateReportCache {
  std::shared_ptr<const ViewFiles> view;
  std::optional<std::string> project;
  std::uint64_t structure_revision = 0;
  std::uint64_t shown = 0;
  std::string names;  // the JSON array
};

struct AutomationRunner {
  AutomationWindow window;      // the window of the current step
  StateReportCache report_cache;
  SteadyClock::time_point now;  // the current step's time, from which commands wait
  std::vector<std::string> lines;
  std::vector<AutomationCommand> registry;
  AutomationFrame pending_events;
  std::optional<AutomationWait> wait;
  std::uint64_t next_line = 0;
  std::uint32_t frames = 0;
  std::uint32_t idle_frames = 0;
};

// Frames of synthetic input, and simulated file drags (paths, pointer position, drop or
// hover), filled by commands and emptied one a frame by the raw-input hook.
struct AutomationFileEntry {
  std::vector<std::string> paths;
  ui::kit::Vec2 pos;
  bool drop = true;
};
struct AutomationQueues {
  std::mutex input_mutex;
  std::deque<AutomationFrame> input;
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

// From the raw-input hook, before the toolkit reads the frame's input: the runner's
// pending events and one queued frame and file entry, in that order.
void feed_automation_input(AutomationRunner* runner, ui::kit::FrameInput& input, AutomationPointer& pointer);

// Puts the pointer that synthetic input moved where the toolkit reads the system's pointer
// (in points), so that widgets see a script's click as they see a person's. Nothing while
// no script has moved it.
void apply_automation_pointer(const AutomationPointer& pointer, ImGuiIO& io);

// The line's command word (up to the first white space) and its trimmed argument text.
std::pair<std::string, std::string> split_command_line(std::string_view line);
// The argument text's words, split at white space.
std::vector<std::string_view> automation_words(std::string_view text);

// Writes one console line ("automation: …") with a line feed, at once.
void automation_print(std::string_view line);

}  // namespace fotarium::app
