// The sidecar paths that a change of ratings and flags is about to write, so that the
// watcher can be told to let those writes pass without a rescan.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

namespace fotarium::platform::watch {

// For each file in order: "{stem}.xmp" in its folder (the name up to its last full stop;
// the whole name when it has none or only a leading one), then the sidecar that exists
// for it, when one is found (the two may be the same path).
std::vector<std::filesystem::path> xmp_sidecar_candidates(std::span<const std::filesystem::path> files);

}  // namespace fotarium::platform::watch
