#include "app/ui/menus/video_tools_menu.h"

#include "app/state/app_state.h"
#include "app/state/tool_jobs.h"
#include "app/state/view_cache.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {

namespace {

VideoToolStarter& starter_slot() {
  static VideoToolStarter starter;
  return starter;
}

}  // namespace

std::vector<std::string> video_subset(AppState& state, std::span<const std::string> targets) {
  std::vector<std::string> videos;
  for (const std::string& id : targets) {
    const core::MediaFile* file = current_project_file(state, id);
    if (file && file->kind == core::MediaKind::Video) videos.push_back(id);
  }
  return videos;
}

bool video_tool_job_running(ToolJobRegistry& registry) {
  for (const std::shared_ptr<SharedToolJob>& job : tool_jobs_list(registry)) {
    std::lock_guard lock(job->mutex);
    if (!job->job.done) return true;
  }
  return false;
}

void set_video_tool_starter(VideoToolStarter starter) { starter_slot() = std::move(starter); }

std::optional<std::string> start_sound_tool(AppState& state, ToolKind kind, const std::vector<std::string>& videos) {
  if (video_tool_job_running(tool_jobs())) return "A video tool is already running. Wait for it or cancel it first.";
  if (videos.empty()) return "Select one or more videos first.";
  if (!starter_slot()) return std::string(tool_kind_label(kind)) + " isn’t available in this version.";
  return starter_slot()(state, kind, videos);
}

void video_tools_menu(AppState& state, std::span<const std::string> targets, Ui& submenu) {
  std::vector<std::string> videos = video_subset(state, targets);
  bool enabled = !videos.empty() && !video_tool_job_running(tool_jobs());
  if (menu_item(submenu, 27, "Optimize Videos…", "", false, enabled, false).clicked) {
    state.sheet = named_sheet("optimize", videos);
  }
  for (ToolKind kind : {ToolKind::RemoveAudio, ToolKind::ExtractAudio}) {
    std::string_view label = tool_kind_label(kind);
    if (!menu_item(submenu, no_icon, label, "", false, enabled, false).clicked) continue;
    if (std::optional<std::string> refusal = start_sound_tool(state, kind, videos)) {
      notice_post(state.activities, notice_error("tools", std::string(label), std::move(*refusal)));
    }
  }
}

}  // namespace fotarium::app::ui
