// The viewer joined to the rest of the program: its video player and the video editor, its
// information panel, the 360° view, the copy-area selection and copying, its menus, and the
// photo editor's opening.
#pragma once

#include "app/ui/frame/frame_shortcuts.h"
#include "app/ui/preview/viewer_host.h"
#include "app/ui/preview/viewer_menus.h"

namespace fotarium::app::ui {

class AppViewerHost : public ViewerHost, public ViewerMenuHost {
 public:
  explicit AppViewerHost(const FrameShortcutHooks& shortcuts) : shortcuts_(shortcuts) {}

  bool viewer_can_play(const core::MediaFile& file) override;
  int viewer_video_show(Ui& ui, AppState& state, const Rect& area, const std::string& path) override;
  void viewer_video_toggle() override;
  void viewer_video_skip(double seconds) override;
  void viewer_video_stop() override;
  void open_videos_in_editor(AppState& state, const std::vector<std::string>& file_ids) override;

  bool has_panorama_view() override { return true; }
  void panorama_view(Ui& ui, const Rect& area, std::uint64_t texture, Vec2 size, LookAngles& look) override;
  std::string look_label(const LookAngles& look) override;

  void copy_area_frame(Ui& ui, AppState& state, ViewerState& viewer, const core::MediaFile& file,
                       bool copy_requested) override;
  void copy_area_end() override;

  void viewer_context_menu(Ui& menu, AppState& state, const core::MediaFile& file) override;
  void send_size_menu(Ui& menu, AppState& state, const core::MediaFile& file) override;
  void photo_editor_open(AppState& state, const std::string& file_id) override;

  void viewer_info_body(Ui& ui, AppState& state, const ThemeColors& palette, const core::MediaFile& file,
                        const std::optional<FileDetails>& details) override;

  // The menus' operations.
  void copy_photo(AppState& state, const core::MediaFile& file) override;
  void recycle_current(AppState& state) override;
  void stop_video(AppState& state) override;

 private:
  const FrameShortcutHooks& shortcuts_;
};

}  // namespace fotarium::app::ui
