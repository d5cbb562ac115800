// The XMP sidecar that travels with a camera RAW file when it is copied, moved, renamed or
// put in the Trash.
#pragma once

#include <filesystem>
#include <optional>

namespace fotarium::platform::shell {

// For a RAW file (by its extension), the first of "{stem}.xmp" and "{stem}.XMP" in its
// folder that exists and is not a folder (links followed). Nothing for any other file,
// for a path without a folder, or when neither exists.
std::optional<std::filesystem::path> raw_sidecar_path(const std::filesystem::path& path);

}  // namespace fotarium::platform::shell
