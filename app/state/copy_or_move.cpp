#include "app/state/copy_or_move.h"

#include <system_error>

namespace fotarium::app {

namespace fs = std::filesystem;

void start_copy_or_move(ActivityBoard& board, const QueueTransfer& queue, const std::vector<fs::path>& sources,
                        const fs::path& folder, bool move) {
  std::vector<fs::path> files;
  for (const fs::path& source : sources) {
    std::error_code ec;
    // The link itself is looked at: a link is never followed into a copy of its target.
    if (fs::symlink_status(source, ec).type() == fs::file_type::regular && !ec) files.push_back(source);
  }
  if (files.empty()) {
    notice_post(board, notice_error("transfer", "Nothing to copy",
                                    "Only files can be copied or moved; folders are left as they are."));
    return;
  }
  fs::path name = folder.filename().empty() ? folder.parent_path().filename() : folder.filename();
  queue(std::move(files), folder, name.empty() ? folder.string() : name.string(), move);
}

}  // namespace fotarium::app
