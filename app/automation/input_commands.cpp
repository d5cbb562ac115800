#include "app/automation/input_commands.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "app/state/app_state.h"

namespace fotarium::app {

namespace {

using Kind = AutomationEvent::Kind;
using ui::kit::Vec2;

AutomationEvent moved(Vec2 pos) {
  AutomationEvent e;
  e.kind = Kind::pointer_moved;
  e.pos = pos;
  return e;
}

AutomationEvent button(Vec2 pos, int which, bool pressed, ui::kit::Modifiers modifiers = {}) {
  AutomationEvent e;
  e.kind = Kind::button;
  e.pos = pos;
  e.button = which;
  e.pressed = pressed;
  e.modifiers = modifiers;
  return e;
}

AutomationEvent touch(Vec2 pos, AutomationEvent::Touch phase) {
  AutomationEvent e;
  e.kind = Kind::touch;
  e.pos = pos;
  e.touch = phase;
  return e;
}

void push_frames(std::vector<AutomationFrame> frames) {
  AutomationQueues& queues = automation_queues();
  std::lock_guard lock(queues.input_mutex);
  for (AutomationFrame& frame : frames) queues.input.push_back(std::move(frame));
}

std::vector<float> number_words(std::string_view argument) {
  std::vector<float> numbers;
  for (std::string_view word : automation_words(argument)) {
    if (auto value = parse_number_word(word)) numbers.push_back(*value);
  }
  return numbers;
}

bool has_word(std::string_view argument, std::string_view wanted) {
  auto words = automation_words(argument);
  return std::find(words.begin(), words.end(), wanted) != words.end();
}

// The longest wait a script may ask for; beyond it the deadline would leave the clock.
constexpr double kLongestWaitSeconds = 1e9;

AutomationOutcome set_wait(AutomationRunner& runner, AutomationWait::Kind kind, SteadyClock::time_point at) {
  runner.wait = AutomationWait{kind, at, {}, {}};
  return std::nullopt;
}

// `wait` and `wait-thumbnails`: a text that is no number waits the default; a number
// must be a finite count of seconds above 0.
AutomationOutcome wait_seconds(AutomationRunner& runner, AutomationWait::Kind kind, std::string_view argument,
                               double otherwise, std::string_view usage) {
  std::optional<float> parsed = parse_number_word(argument);
  double seconds = otherwise;
  if (parsed) {
    seconds = *parsed;
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > kLongestWaitSeconds) {
      return std::unexpected(std::string(usage));
    }
  }
  auto span = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  return set_wait(runner, kind, runner.now + span);
}

Vec2 screen_center(const AutomationRunner& runner) {
  return Vec2(runner.window.screen_size.x / 2, runner.window.screen_size.y / 2);
}

AutomationOutcome key_command(AutomationRunner& runner, AppState&, std::string_view argument) {
  for (std::string_view word : automation_words(argument)) {
    auto keys = key_combination(word);
    if (!keys) return std::unexpected("unknown key " + std::string(word));
    AutomationEvent press, release;
    press.key = keys->first;
    release.key = keys->second;
    runner.pending_events.push_back(press);
    runner.pending_events.push_back(release);
  }
  return std::nullopt;
}

// Text as an input method commits it: one event with no key, taken by the focused text edit.
AutomationOutcome type_command(AutomationRunner& runner, AppState&, std::string_view argument) {
  if (argument.empty()) return std::unexpected("type <text>");
  AutomationEvent typed;
  typed.key.pressed = true;
  typed.key.text = std::string(argument);
  runner.pending_events.push_back(typed);
  return std::nullopt;
}

AutomationOutcome tap_command(AutomationRunner&, AppState&, std::string_view argument) {
  std::vector<float> numbers = number_words(argument);
  if (numbers.size() < 2) return std::unexpected("tap <x> <y> [touch] [double] (points)");
  if (has_word(argument, "right")) {
    inject_secondary_click(numbers[0], numbers[1]);
  } else {
    inject_tap(numbers[0], numbers[1], has_word(argument, "touch"), has_word(argument, "double"), {});
  }
  return std::nullopt;
}

AutomationOutcome drag_command(AutomationRunner&, AppState&, std::string_view argument) {
  std::vector<float> numbers = number_words(argument);
  if (numbers.size() < 4) return std::unexpected("drag <x1> <y1> <x2> <y2> [touch] (points)");
  inject_drag(numbers[0], numbers[1], numbers[2], numbers[3], has_word(argument, "touch"), false, 0);
  return std::nullopt;
}

AutomationOutcome scroll_command(AutomationRunner& runner, AppState&, std::string_view argument) {
  std::vector<float> numbers = number_words(argument);
  if (numbers.empty()) return std::unexpected("scroll <points, + down> [<x> <y>]");
  Vec2 at = numbers.size() >= 3 ? Vec2(numbers[1], numbers[2]) : screen_center(runner);
  runner.pending_events.push_back(moved(at));
  AutomationEvent wheel;
  wheel.kind = Kind::wheel;
  wheel.delta = Vec2(0, -numbers[0]);
  runner.pending_events.push_back(wheel);
  return std::nullopt;
}

AutomationOutcome pinch_command(AutomationRunner& runner, AppState&, std::string_view argument) {
  std::optional<float> factor = parse_number_word(argument);
  if (!factor) return std::unexpected("pinch <factor>");
  runner.pending_events.push_back(moved(screen_center(runner)));
  AutomationEvent zoom;
  zoom.kind = Kind::zoom;
  zoom.factor = *factor;
  runner.pending_events.push_back(zoom);
  return std::nullopt;
}

AutomationOutcome scale_command(AutomationRunner& runner, AppState&, std::string_view argument) {
  std::optional<float> scale = parse_number_word(argument);
  // A scale of zero or less, or not finite, would leave no usable layout.
  if (!scale || !std::isfinite(*scale) || *scale <= 0) return std::unexpected("scale <pixels per point>");
  set_wait(runner, AutomationWait::Kind::until, runner.now + std::chrono::milliseconds(400));
  return *scale;
}

AutomationOutcome window_command(AutomationRunner& runner, AppState&, std::string_view argument) {
  auto words = automation_words(argument);
  std::optional<float> width = words.size() >= 2 ? parse_number_word(words[0]) : std::nullopt;
  std::optional<float> height = words.size() >= 2 ? parse_number_word(words[1]) : std::nullopt;
  // The size becomes whole pixels: it must be a finite size above zero.
  if (!width || !height || !std::isfinite(*width) || !std::isfinite(*height) || *width <= 0 || *height <= 0 ||
      *width > 100000 || *height > 100000) {
    return std::unexpected("window <w> <h>");
  }
  if (runner.window.resize) runner.window.resize(*width, *height);
  set_wait(runner, AutomationWait::Kind::until, runner.now + std::chrono::milliseconds(400));
  return std::nullopt;
}

AutomationOutcome frame_times_command(AutomationRunner& runner, AppState&, std::string_view) {
  std::vector<float> durations;
  if (runner.window.frame_times) {
    durations.assign(runner.window.frame_times->begin(), runner.window.frame_times->end());
    runner.window.frame_times->clear();
  }
  automation_print(frame_times_summary(std::move(durations)));
  return std::nullopt;
}

}  // namespace

void inject_tap(float x, float y, bool touch_input, bool twice, ui::kit::Modifiers modifiers) {
  Vec2 at(x, y);
  std::vector<AutomationFrame> frames;
  for (int round = 0; round < (twice ? 2 : 1); ++round) {
    AutomationFrame press, release;
    if (touch_input) press.push_back(touch(at, AutomationEvent::Touch::start));
    press.push_back(moved(at));
    press.push_back(button(at, 0, true, modifiers));
    if (touch_input) release.push_back(touch(at, AutomationEvent::Touch::end));
    release.push_back(button(at, 0, false, modifiers));
    frames.push_back(std::move(press));
    frames.push_back(std::move(release));
  }
  frames.emplace_back();
  push_frames(std::move(frames));
}

void inject_drag(float x0, float y0, float x1, float y1, bool touch_input, bool alt, unsigned hold_frames) {
  ui::kit::Modifiers modifiers;
  modifiers.alt = alt;
  std::vector<AutomationFrame> frames;
  AutomationFrame start;
  if (touch_input) start.push_back(touch(Vec2(x0, y0), AutomationEvent::Touch::start));
  start.push_back(moved(Vec2(x0, y0)));
  frames.push_back(std::move(start));
  frames.push_back({button(Vec2(x0, y0), 0, true, modifiers)});
  for (unsigned i = 0; i < hold_frames; ++i) frames.emplace_back();
  for (int j = 1; j <= 12; ++j) {
    float t = static_cast<float>(j) / 12.0f;
    Vec2 at(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
    AutomationFrame step;
    if (touch_input) step.push_back(touch(at, AutomationEvent::Touch::move));
    step.push_back(moved(at));
    frames.push_back(std::move(step));
  }
  AutomationFrame end;
  if (touch_input) end.push_back(touch(Vec2(x1, y1), AutomationEvent::Touch::end));
  end.push_back(button(Vec2(x1, y1), 0, false, modifiers));
  if (touch_input) {
    AutomationEvent gone;
    gone.kind = Kind::pointer_gone;
    end.push_back(gone);
  }
  frames.push_back(std::move(end));
  frames.emplace_back();
  push_frames(std::move(frames));
}

void inject_secondary_click(float x, float y) {
  Vec2 at(x, y);
  push_frames({{moved(at), button(at, 1, true)}, {button(at, 1, false)}, {}});
}

std::optional<float> parse_number_word(std::string_view word) {
  std::string_view digits = word;
  bool plus = digits.starts_with('+');
  if (plus) digits.remove_prefix(1);
  // A sign after the "+" would be a second sign.
  if (digits.empty() || (plus && digits.starts_with('-'))) return std::nullopt;
  float value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (end != digits.data() + digits.size()) return std::nullopt;
  // Beyond the range of a float the number is infinite, as the float parsers read it.
  if (ec == std::errc::result_out_of_range) {
    double wide = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), wide);
    return static_cast<float>(wide);
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

std::optional<std::pair<ui::kit::KeyEvent, ui::kit::KeyEvent>> key_combination(std::string_view word) {
  ui::kit::Key key = SDLK_UNKNOWN;
  ui::kit::Modifiers modifiers;
  std::size_t start = 0;
  while (start <= word.size()) {
    std::size_t end = word.find('+', start);
    // A "+" at the start or right after another is an empty part.
    if (end == std::string_view::npos) end = word.size();
    std::string_view part = word.substr(start, end - start);
    start = end + 1;
    if (part == "," || part == "comma") key = SDLK_COMMA;
    else if (part == "alt") modifiers.alt = true;
    else if (part == "ctrl" || part == "control") modifiers.ctrl = true;
    else if (part == "shift") modifiers.shift = true;
    else if (part == "esc") key = SDLK_ESCAPE;
    else if (part == "del") key = SDLK_DELETE;
    else if (part == "space") key = SDLK_SPACE;
    else if (part == "enter" || part == "return") key = SDLK_RETURN;
    else if (!part.empty()) {
      std::string name(part);
      SDL_Keycode found = SDL_GetKeyFromName(name.c_str());
      if (found == SDLK_UNKNOWN) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        found = SDL_GetKeyFromName(name.c_str());
      }
      key = found;
    } else {
      key = SDLK_UNKNOWN;
    }
  }
  if (key == SDLK_UNKNOWN) return std::nullopt;
  modifiers.command = modifiers.ctrl;
  ui::kit::KeyEvent press;
  press.key = key;
  press.pressed = true;
  press.modifiers = modifiers;
  ui::kit::KeyEvent release = press;
  release.pressed = false;
  return std::pair(press, release);
}

std::string frame_times_summary(std::vector<float> durations) {
  std::sort(durations.begin(), durations.end());
  std::size_t n = durations.size();
  float last = static_cast<float>(n) - 1.0f;
  auto at = [&](float position) -> float {
    long index = std::lround(position);
    if (index < 0) index = 0;
    return static_cast<std::size_t>(index) < n ? durations[static_cast<std::size_t>(index)] : 0.0f;
  };
  return fmt::format("frame times over {} frames: median {:.1f} ms, 95% {:.1f} ms, max {:.1f} ms", n,
                     at(last * 0.5f), at(last * 0.95f), at(last));
}

std::vector<AutomationCommand> input_builtin_commands() {
  using WaitKind = AutomationWait::Kind;
  return {
      {"key", "key <combination>…", key_command},
      {"type", "type <text>", type_command},
      {"tap", "tap <x> <y> [touch] [double] (points)", tap_command},
      {"drag", "drag <x1> <y1> <x2> <y2> [touch] (points)", drag_command},
      {"scroll", "scroll <points, + down> [<x> <y>]", scroll_command},
      {"pinch", "pinch <factor>", pinch_command},
      {"wait", "wait [seconds]",
       [](AutomationRunner& r, AppState&, std::string_view a) {
         return wait_seconds(r, WaitKind::until, a, 1, "wait <seconds above 0>");
       }},
      {"wait-scan", "wait-scan",
       [](AutomationRunner& r, AppState&, std::string_view) { return set_wait(r, WaitKind::scan, r.now); }},
      {"wait-jobs", "wait-jobs",
       [](AutomationRunner& r, AppState&, std::string_view) { return set_wait(r, WaitKind::jobs, r.now); }},
      {"wait-thumbnails", "wait-thumbnails [seconds]",
       [](AutomationRunner& r, AppState&, std::string_view a) {
         return wait_seconds(r, WaitKind::thumbnails, a, 30, "wait-thumbnails <seconds above 0>");
       }},
      {"scale", "scale <pixels per point>", scale_command},
      {"window", "window <w> <h>", window_command},
      {"frame-times", "frame-times", frame_times_command},
  };
}

}  // namespace fotarium::app
