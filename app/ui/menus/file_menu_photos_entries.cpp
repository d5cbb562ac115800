#include <span>
#include <vector>

#include "app/copy_to_pictures.h"
#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "app/state/file_job_results.h"
#include "app/ui/menus/file_menu_entries.h"
#include "core/catalogue/library.h"
#include "core/text/percent_encoding.h"
#include "platform/shell/opening.h"

namespace fotarium::app::ui {

void copy_to_pictures_entry(AppState& state, const FileMenuTargets& targets) {
  const core::MediaProject* project =
      state.current_project ? core::find_project(state.library, *state.current_project) : nullptr;
  std::span<const core::MediaFile> files;
  if (project != nullptr) files = project->files;
  auto copied = copy_to_pictures(files, targets.target_ids,
                                 [&](std::vector<std::string> sources, const std::filesystem::path& folder) {
                                   std::vector<std::filesystem::path> paths(sources.begin(), sources.end());
                                   start_copy_or_move(state, paths, folder, false);
                                 });
  if (!copied) notice_post(state.activities, notice_error("photos-copy", "Not copied", copied.error()));
}

std::string default_viewer_link(std::string_view path) { return "file://" + core::percent_encode_path(path); }

void open_in_default_viewer_entry(AppState& state, const FileMenuTargets& targets) {
  (void)state;
  if (targets.target_ids.size() != 1 || targets.target_paths.empty()) return;
  platform::shell::shell_open(default_viewer_link(targets.target_paths.front()));
}

}  // namespace fotarium::app::ui
