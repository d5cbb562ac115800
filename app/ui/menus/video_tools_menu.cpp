#include "app/ui/menus/video_tools_menu.h"

#include "app/state/app_state.h"
#include "app/state/tool_jobs.h"
#include "app/state/video_tools.h"
#include "app/state/view_cache.h"
#include "app/ui/widgets/menus.h"
#include "core/video/encode_settings.h"

namespace fotarium::app::ui {

std::vector<std::string> video_subset(AppState& state, std::span<const std::string> targets) {
  std::vector<std::string> videos;
  for (const std::string& id : targets) {
    const core::MediaFile* file = current_project_file(state, id);
    if (file && file->kind == core::MediaKind::Video) videos.push_back(id);
  }
  return videos;
}

std::optional<std::string> start_sound_tool(AppState& state, ToolKind kind, const std::vector<std::string>& videos) {
  return video_tool_start(state, kind, core::video::builtin_video_presets().front().settings, false, videos);
}

void video_tools_menu(AppState& state, std::span<const std::string> targets, Ui& submenu) {
  std::vector<std::string> videos = video_subset(state, targets);
  bool enabled = !videos.empty() && !video_tool_running();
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
