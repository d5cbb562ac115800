// Starting the video tools (Optimize Videos, Remove Audio, Extract Audio) on videos of the
// current project, one job at a time, and whether one is still running.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/state/tool_jobs.h"
#include "core/video/encode_settings.h"

namespace fotarium::app {

struct AppState;

// True while any job of the process-wide list of video tool jobs has not finished.
bool video_tool_running();

// Starts the tool on the ids that are videos of the current project; `move_originals` sends
// each original to the Trash when its result is smaller. Result: none once the job started,
// else the sentence for the user ("A video tool is already running. Wait for it or cancel
// it first.", "Select one or more videos first.", or that the tool can't run here yet).
std::optional<std::string> video_tool_start(AppState& state, ToolKind kind, const core::video::EncodeSettings& settings,
                                            bool move_originals, const std::vector<std::string>& ids);

}  // namespace fotarium::app
