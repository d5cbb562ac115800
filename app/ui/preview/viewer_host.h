// What the viewer needs of parts of the program that live elsewhere: the video player, the
// 360° view, the copy-area selection, the menus, the video editor, the photo editor, the
// information panel's body, the watermark sheet and the desktop's default applications.
// The defaults stand for a program without them: no player (videos show their thumbnail),
// no 360° view (such photos stay flat), no selection, empty menus, nothing to edit with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/state/metadata.h"
#include "app/state/thumbnails.h"
#include "app/ui/kit/context.h"
#include "app/ui/kit/geometry.h"
#include "app/ui/panorama/look.h"
#include "app/ui/theme.h"
#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

using kit::Rect;
using kit::Ui;
using kit::Vec2;

struct ViewerState;

class ViewerHost {
 public:
  virtual ~ViewerHost() = default;

  // --- the viewer's own video player ---
  // Whether the player plays this file (a video of a kind it knows).
  virtual bool viewer_can_play(const core::MediaFile& file) { return (void)file, false; }
  // Draws the player for `path` in `area`; the navigation step a swipe over it asked for.
  virtual int viewer_video_show(Ui& ui, AppState& state, const Rect& area, const std::string& path) {
    return (void)ui, (void)state, (void)area, (void)path, 0;
  }
  virtual void viewer_video_toggle() {}
  virtual void viewer_video_skip(double seconds) { (void)seconds; }
  // Stops the player and lets it go; harmless when nothing plays.
  virtual void viewer_video_stop() {}

  // --- 360° photos ---
  // Draws a prepared picture of `size` pixels as a 360° view in `area`, following and
  // updating `look`. Without a view the photo is shown flat instead.
  virtual bool has_panorama_view() { return false; }
  virtual void panorama_view(Ui& ui, const Rect& area, std::uint64_t texture, Vec2 size, LookAngles& look) {
    (void)ui, (void)area, (void)texture, (void)size, (void)look;
  }
  virtual std::string look_label(const LookAngles& look) { return (void)look, std::string(); }

  // --- copying an area of the photo ---
  // The selection frame over the photo stage, once per frame while the stage is drawn;
  // `copy_requested` is this frame's Ctrl+C.
  virtual void copy_area_frame(Ui& ui, AppState& state, ViewerState& viewer, const core::MediaFile& file,
                               bool copy_requested) {
    (void)ui, (void)state, (void)viewer, (void)file, (void)copy_requested;
  }
  // The viewer closed: a selection still on ends with it.
  virtual void copy_area_end() {}

  // --- menus and editors ---
  virtual void viewer_context_menu(Ui& menu, AppState& state, const core::MediaFile& file) {
    (void)menu, (void)state, (void)file;
  }
  virtual void send_size_menu(Ui& menu, AppState& state, const core::MediaFile& file) {
    (void)menu, (void)state, (void)file;
  }
  virtual void open_videos_in_editor(AppState& state, const std::vector<std::string>& file_ids) {
    (void)state, (void)file_ids;
  }
  virtual void photo_editor_open(AppState& state, const std::string& file_id) { (void)state, (void)file_id; }
  // Opens the watermark sheet for these files, replacing any open sheet.
  virtual void open_watermark(AppState& state, const std::vector<std::string>& file_ids) {
    (void)state, (void)file_ids;
  }

  // --- the information panel ---
  // The body of the panel for the file, in the dark palette, with its cached details.
  virtual void viewer_info_body(Ui& ui, AppState& state, const ThemeColors& palette, const core::MediaFile& file,
                                const std::optional<FileDetails>& details) {
    (void)ui, (void)state, (void)palette, (void)file, (void)details;
  }

  // Renders edited photos for the loader; none decodes them unedited.
  virtual RecipeRender recipe_render() { return {}; }

  // --- the desktop ---
  // Hands a file to its default application; the viewer calls it for media files only.
  virtual void open_with_default_app(const std::filesystem::path& path);
  virtual void show_in_file_manager(const std::filesystem::path& path);
};

}  // namespace fotarium::app::ui
