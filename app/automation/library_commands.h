// The automation commands that change the catalogue and the files behind it the way the
// window's menus and sheets do: ratings, flags, marks and favourites of the selected files,
// the send tool, projects and their scans, copies, moves, renames and the Trash, excluded
// folders, the location radius and the place names that stand in for the service. Each is
// a thin layer over an operation of the state; work that takes time is only queued here.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/automation/runner.h"

namespace fotarium::app {

inline constexpr std::string_view kCullUsage = "cull pick|reject|unflag|0…5";
inline constexpr std::string_view kRadiusUsage = "radius <metres> (\"250\", \"1.5 km\")";

// "key=name" pieces cut at ";", each trimmed; reading stops at the first piece without "=",
// so a trailing ";" is harmless and what follows a malformed piece is left out.
std::vector<std::pair<std::string, std::string>> place_name_pairs(std::string_view text);

std::vector<AutomationCommand> library_builtin_commands();

}  // namespace fotarium::app
