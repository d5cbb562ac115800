// The script's hands and clock: synthetic taps, drags and clicks pushed frame by frame onto
// the input queue, the key, scroll and pinch events the next frame receives, the waits, the
// window's scale and size, and the summary of the recent frame times.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/runner.h"

namespace fotarium::app {

// Frames onto the synthetic input queue, each gesture's frames together under one lock.
// A tap: move and press, release, the same again when `twice`, then an empty frame; with
// `touch` a touch start (end) leads each press (release) frame.
void inject_tap(float x, float y, bool touch, bool twice, ui::kit::Modifiers modifiers);
// A drag: move (after a touch start), press, `hold_frames` empty frames, twelve moves
// towards the end point, release (touch end first and the pointer gone after it with
// `touch`), an empty frame. Press and release carry Alt alone when `alt` is set.
void inject_drag(float x0, float y0, float x1, float y1, bool touch, bool alt, unsigned hold_frames);
// A right click: move and press, release, an empty frame.
void inject_secondary_click(float x, float y);

// A whole word read as a 32-bit float: an optional sign, digits with an optional fraction
// and exponent, or the words for infinity and not-a-number. None when anything is left over.
std::optional<float> parse_number_word(std::string_view word);

// The press and release of one key combination such as "ctrl+shift+z"; none when no part
// of it names a key.
std::optional<std::pair<ui::kit::KeyEvent, ui::kit::KeyEvent>> key_combination(std::string_view word);

// "frame times over {n} frames: median {m} ms, 95% {p} ms, max {x} ms" over the durations
// (milliseconds, any order).
std::string frame_times_summary(std::vector<float> durations);

// The built-in commands of this file, for the executor.
std::vector<AutomationCommand> input_builtin_commands();

}  // namespace fotarium::app
