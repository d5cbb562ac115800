// The "Video Tools" submenu: Optimize Videos (through its sheet), Remove Audio and Extract
// Audio (started at once) for the videos among the targets.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/state/tool_jobs.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr float video_tools_width = 220;

// The targets that are videos of the current project, in target order.
std::vector<std::string> video_subset(AppState& state, std::span<const std::string> targets);

// Starts Remove Audio or Extract Audio on the videos with the first built-in export preset's
// settings, the sources always kept; the refusal, if any.
std::optional<std::string> start_sound_tool(AppState& state, ToolKind kind, const std::vector<std::string>& videos);

// The submenu's rows (the caller's submenu is at least `video_tools_width` wide). A
// refused start is the error notice "tools" titled with the row's label.
void video_tools_menu(AppState& state, std::span<const std::string> targets, Ui& submenu);

}  // namespace fotarium::app::ui
