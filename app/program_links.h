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

// What another application hands over with an import link:
//   velporas-fotarium://import?source=Scanner&path=/home/ana/scan-1.jpg&paths=/home/ana/scan-2.jpg
struct ImportUrl {
  std::string source;               // the sender's own name for itself, as sent; possibly empty
  std::vector<std::string> paths;   // one per "path" or "paths" pair, in link order, at most 500
  bool operator==(const ImportUrl&) const = default;
};

inline constexpr std::size_t import_link_max_paths = 500;

// Present exactly when the text is an import link: the scheme (ASCII case ignored), the host
// "import" after trailing "/" are removed, then "?" and the query, read as a viewer link's.
// The last "source" pair wins; paths past the 500th are dropped. The paths are not checked
// here: the import sheet decides which files it can take.
std::optional<ImportUrl> parse_import_url(std::string_view text);

// The sender's name as the import sheet may show it. Anyone who reaches the link socket can
// claim any name, so it is shown as a claim: read as UTF-8 (invalid bytes replaced), control
// and bidirectional formatting characters removed (they could reorder or hide what the
// sheet says), white space at the ends trimmed, cut to 60 characters.
std::string import_source_claim(std::string_view source);

// Whether the text begins with the scheme, ignoring ASCII case.
bool is_program_link(std::string_view text);

// Keeps a copy of the first program link of the list as the pending link, replacing an
// earlier one; keeps nothing when none is there.
void keep_callback_argument(const std::vector<std::string>& arguments);
// Takes the pending link out.
std::optional<std::string> take_pending_link();

}  // namespace fotarium::app
