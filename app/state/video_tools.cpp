// Starting the video tools (see video_tools.h).
#include "app/state/video_tools.h"

#include "app/state/app_state.h"
#include "app/state/view_cache.h"

namespace fotarium::app {

bool video_tool_running() {
  for (const std::shared_ptr<SharedToolJob>& shared : tool_jobs_list(tool_jobs())) {
    std::lock_guard lock(shared->mutex);
    if (!shared->job.done) return true;
  }
  return false;
}

std::optional<std::string> video_tool_start(AppState& state, ToolKind kind,
                                            const core::video::EncodeSettings& /*settings*/, bool /*move_originals*/,
                                            const std::vector<std::string>& ids) {
  if (video_tool_running()) return "A video tool is already running. Wait for it or cancel it first.";
  bool any_video = std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
    const core::MediaFile* file = current_project_file(state, id);
    return file != nullptr && file->kind == core::MediaKind::Video;
  });
  if (!any_video) return "Select one or more videos first.";
  // The encoding workers come with their own release; until then the request is refused in
  // words rather than dropped.
  return std::string(tool_kind_label(kind)) + " isn’t available in this version yet.";
}

}  // namespace fotarium::app
