#include "platform/watch/xmp_sidecar_candidates.h"

#include <optional>
#include <string>

#include "core/scan/kinds.h"
#include "core/scan/xmp.h"

namespace fotarium::platform::watch {

namespace fs = std::filesystem;

std::vector<fs::path> xmp_sidecar_candidates(std::span<const fs::path> files) {
  std::vector<fs::path> candidates;
  for (const fs::path& file : files) {
    const std::string name = file.filename().native();
    candidates.push_back(file.parent_path() / (std::string(core::file_stem_of(name)) + ".xmp"));
    if (std::optional<fs::path> found = core::find_xmp_sidecar(file)) candidates.push_back(std::move(*found));
  }
  return candidates;
}

}  // namespace fotarium::platform::watch
