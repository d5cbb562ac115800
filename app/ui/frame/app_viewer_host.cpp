#include "app/ui/frame/app_viewer_host.h"

#include "app/state/app_state.h"
#include "app/ui/panorama/panorama_view.h"
#include "app/ui/preview/copy_area.h"
#include "app/ui/preview/viewer_keys.h"
#include "app/ui/preview/viewer_pane.h"
#include "app/ui/preview/viewer_state.h"
#include "app/ui/preview_info/preview_info.h"
#include "app/ui/video_preview/open_videos.h"
#include "app/ui/video_preview/video_view.h"
#include "app/ui/video_preview/viewer_video.h"

namespace fotarium::app::ui {

bool AppViewerHost::viewer_can_play(const core::MediaFile& file) { return ui::viewer_can_play(file); }

int AppViewerHost::viewer_video_show(Ui& ui, AppState& state, const Rect& area, const std::string& path) {
  return ui::viewer_video_show(ui, state, path, area);
}

void AppViewerHost::viewer_video_toggle() { ui::viewer_video_toggle(); }

void AppViewerHost::viewer_video_skip(double seconds) { ui::viewer_video_skip(seconds); }

void AppViewerHost::viewer_video_stop() { ui::viewer_video_stop(); }

void AppViewerHost::open_videos_in_editor(AppState& state, const std::vector<std::string>& file_ids) {
  if (!file_ids.empty()) app::open_videos_in_editor(state, file_ids.front());
}

void AppViewerHost::panorama_view(Ui& ui, const Rect& area, std::uint64_t texture, Vec2, LookAngles& look) {
  ui::panorama_view(ui, area, reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)), look, ui.make_id("panorama"));
}

std::string AppViewerHost::look_label(const LookAngles& look) { return ui::look_label(look); }

void AppViewerHost::copy_area_frame(Ui& ui, AppState& state, ViewerState& viewer, const core::MediaFile& file,
                                    bool copy_requested) {
  // Ctrl+C copies the selected area while a selection is on, else the whole photo.
  if (copy_requested && !copy_area_selecting()) copy_photo(state, file);
  copy_area_viewer_frame(ui, state, viewer.picture_rect, viewer.picture_size, ui.ctx().pixels_per_point(),
                         viewer.zoom, file.path, file.name, copy_requested);
}

void AppViewerHost::copy_area_end() { ui::copy_area_end(); }

void AppViewerHost::viewer_context_menu(Ui& menu, AppState& state, const core::MediaFile& file) {
  ui::viewer_context_menu(menu, viewer_more_menu_width, file, state, *this);
}

void AppViewerHost::send_size_menu(Ui& menu, AppState& state, const core::MediaFile& file) {
  ui::send_size_menu(menu, send_size_menu_width, state, file.id, *this);
}

void AppViewerHost::photo_editor_open(AppState& state, const std::string& file_id) {
  if (shortcuts_.photo_editor_open) shortcuts_.photo_editor_open(state, file_id);
}

void AppViewerHost::viewer_info_body(Ui& ui, AppState& state, const ThemeColors& palette,
                                     const core::MediaFile& file, const std::optional<FileDetails>& details) {
  ui::viewer_info_body(ui, state, palette, file, details,
                       [&](Ui& row) { viewer_info_explorer_row(row, *this, file); });
}

// The photo as it is in its file, turned upright: the edit model's render does not exist
// yet, so an edited photo is copied without its edits.
void AppViewerHost::copy_photo(AppState& state, const core::MediaFile& file) {
  copy_area_start(state, file.path, file.name, NormalRect{0, 0, 1, 1});
}

void AppViewerHost::recycle_current(AppState& state) {
  if (!state.viewer_file) return;
  if (const core::MediaFile* file = current_project_file(state, *state.viewer_file)) {
    viewer_recycle_current(state, *this, *file);
  }
}

void AppViewerHost::stop_video(AppState&) { viewer_video_stop(); }

}  // namespace fotarium::app::ui
