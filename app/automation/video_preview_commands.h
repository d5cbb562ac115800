// The automation command of the viewer's own video player: print its state, play or
// pause, seek and skip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/automation/runner.h"

namespace fotarium::app {

inline constexpr std::string_view kVideoPreviewUsage = "video-preview print|toggle|seek <s>|skip <s>";

// "automation: video-preview playing={} at={:.2} duration={:.2} frames={}" of the open
// video; an error when no video is open in the viewer.
std::expected<std::string, std::string> video_preview_report();
AutomationOutcome video_preview_command(AutomationRunner& runner, AppState& state, std::string_view argument);
std::vector<AutomationCommand> video_preview_commands();

}  // namespace fotarium::app
