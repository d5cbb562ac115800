// The jobs' part of automation mode: the line that describes a video a job made (the reel
// and send commands report their outputs with it too), the polling step of commands that
// wait for their jobs, and the "test-clip" command that writes a generated clip. Each runs
// on the window's thread; the heavy work runs on a thread of its own that the call waits
// for, and a failure inside that thread ends as an error text while the program goes on.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/sheets/reel_send_checks.h"

namespace fotarium::app {

struct AppState;

inline constexpr std::string_view kTestClipUsage = "test-clip <seconds> <width> <height> audio|silent <file.mp4>";

// "probe {name}: {w}x{h} {fps:.2} fps {seconds:.2} s video={codec|-} audio={codec|yes|none}
// {size} bytes", or "probe {name}: {error} ({size} bytes)" when the file is no video ("The
// probe stopped." when the probing thread failed). The size is the file's length, 0 when
// it cannot be read; the name is the last component with invalid bytes replaced.
std::string probe_report_line(const std::filesystem::path& path);

// One step of a command that waits for its jobs: finished activities leave the board
// (their notices are posted as every poll posts them).
void jobs_wait_step(AppState& state);

// "test-clip <seconds> <width> <height> audio|silent <file.mp4>": writes a generated clip
// (30 frames per second, sound unless the mode is "silent") after making its folder, then
// prints "automation: " and its probe line. Malformed arguments, an endless length among
// them, give the usage text; the clip writer's own error text is passed on; "the clip
// writer stopped" when its thread failed.
std::expected<void, std::string> test_clip_command(AppState& state, std::string_view argument);

inline constexpr std::string_view kSheetChecksUsage = "sheet-checks: run the reel and send sheets' self-test checks";

// "sheet-checks": runs the reel and send sheets' checks on a thread of its own and prints
// "automation: ok  {name}" or "automation: FAILED {name}: {detail}" for each, then
// "automation: sheet checks: {passed} passed, {failed} failed"; failed checks still end in
// success, the lines carry the verdict. "the checks stopped" when that thread failed. The
// argument is not used.
std::expected<void, std::string> sheet_checks_command(AppState& state, std::string_view argument);
// The same with the checks to run given.
std::expected<void, std::string> sheet_checks_command(const std::function<std::vector<SelfTestCheck>()>& checks);

}  // namespace fotarium::app
