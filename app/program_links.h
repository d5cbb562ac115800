// Program links (velporas-fotarium://…) as the program's entry makes and keeps them: the
// viewer link for files named on the command line, and the pending link that the running
// application takes up once it has started.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::app {

inline constexpr std::string_view program_link_scheme = "velporas-fotarium://";

// "velporas-fotarium://viewer?path=…&path=…", each path percent-encoded (every byte but
// ASCII letters, digits and "-._~").
std::string viewer_url_for_files(const std::vector<std::string>& paths);

// Whether the text begins with the scheme, ignoring ASCII case.
bool is_program_link(std::string_view text);

// Keeps a copy of the first program link of the list as the pending link, replacing an
// earlier one; keeps nothing when none is there.
void keep_callback_argument(const std::vector<std::string>& arguments);
// Takes the pending link out.
std::optional<std::string> take_pending_link();

}  // namespace fotarium::app
