#include "app/state/library_edits.h"

#include "app/state/app_state.h"
#include "core/catalogue/library.h"

namespace fotarium::app {

void library_add_new_file(AppState& state, const std::filesystem::path& path) {
  std::optional<core::FileFacts> facts = core::file_facts(path);
  if (!facts) return;
  (void)core::project_add_files(state.library, path.native(), path.native(), false, *facts, true);
  state.library_dirty_since = std::chrono::steady_clock::now();
}

}  // namespace fotarium::app
