// The automation commands that the runner's registry holds, and the screenshot writer.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/runner.h"

namespace fotarium::app {

// The built-in commands in their fixed order.
std::vector<AutomationCommand> automation_registry();
// Runs the command of that exact name from the runner's registry.
AutomationOutcome run_automation_command(AutomationRunner& runner, AppState& state, std::string_view word,
                                         std::string_view argument);
// Writes RGBA rows (top first) as a PNG file.
std::expected<void, std::string> save_screenshot_png(const std::filesystem::path& path,
                                                     const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                                     std::uint32_t height);

}  // namespace fotarium::app
