// The state report that scripts compare ("print-state": one compact JSON line, keys in
// byte order) and the "filter" command that changes the current project's view filters.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation/runner.h"

namespace fotarium::app {

struct AppState;
// The "print-state" line, without a line feed; with a cache, the names listed for an
// earlier report of the same view are taken from it.
std::string state_report(AppState& state, const AutomationWindow& window, StateReportCache* cache = nullptr);

// "filter <field> [<value>]": only the first two words count. Changes one field of the
// current project's filters (or clears them all and the search) and marks the settings
// changed; a bad value changes nothing. Without a current project only "clear" acts.
std::expected<void, std::string> apply_filter_command(AppState& state, const std::vector<std::string_view>& words);

}  // namespace fotarium::app
