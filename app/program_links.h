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

// The paths of a viewer link, in the order of its "path" pairs; possibly none.
struct AppUrl {
  std::vector<std::string> paths;
  bool operator==(const AppUrl&) const = default;
};

// Present exactly when the text is a viewer link: the scheme as written above (same case),
// the host "viewer" after trailing "/" are removed, then "?" and the query. The query's
// pairs are split at "&" (empty pieces skipped) and at their first "="; keys and values are
// percent-decoded ("+" is a space, a "%" without two hexadecimal digits stays). Values
// keep their bytes as decoded: a file name that is not UTF-8 must still name its file.
std::optional<AppUrl> parse_app_url(std::string_view text);

// The paths of a link that may be listed without asking: absolute local paths only. A link
// can come from any web page, so relative paths, other schemes ("smb:", "sftp:") and the
// desktop's network mounts (gvfs) are left out, and so is a path with a NUL byte, which
// would name another file than it says.
std::vector<std::string> local_viewer_paths(const AppUrl& url);

// The path that a "file://" URI names on this machine ("file:///…" or "file://localhost/…",
// "+" kept as it is), as the desktop passes files to an Exec line with "%U". Absent for
// other schemes, other hosts (a share on another machine), a query or fragment, and a NUL.
std::optional<std::string> local_path_of_file_uri(std::string_view uri);

// Whether the text begins with the scheme, ignoring ASCII case.
bool is_program_link(std::string_view text);

// Keeps a copy of the first program link of the list as the pending link, replacing an
// earlier one; keeps nothing when none is there.
void keep_callback_argument(const std::vector<std::string>& arguments);
// Takes the pending link out.
std::optional<std::string> take_pending_link();

}  // namespace fotarium::app
