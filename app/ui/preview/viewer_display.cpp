#include "app/ui/preview/viewer_display.h"

#include <algorithm>
#include <cmath>

#include "app/state/app_state.h"
#include "app/state/view_cache.h"
#include "app/ui/panorama/look.h"
#include "app/ui/preview/viewer_host.h"
#include "app/ui/preview/viewer_state.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

namespace {

constexpr kit::Color white = kit::rgba(255, 255, 255, 255);
constexpr kit::Color caption = kit::rgba(200, 200, 200, 200);

bool is_photo(const core::MediaFile& file) { return file.kind == core::MediaKind::Image; }

void centered_text(const kit::Painter& p, kit::FontFamily family, float size, Vec2 center, kit::Color color,
                   std::string_view text) {
  if (text.empty()) return;
  const auto& layout = p.fonts().layout(family, size, text);
  const Vec2 s = layout.size();
  p.text_layout(layout, Vec2(center.x - s.x / 2, center.y - s.y / 2), color);
}

// Where a press over the thumbnail started, kept until its release.
struct SwipePress {
  std::optional<Vec2> start;
};

void thumbnail_view(Ui& ui, AppState& state, ViewerHost& host, const core::MediaFile& file, const Rect& area,
                    int& step) {
  kit::Context& ctx = ui.ctx();
  const kit::Id region_id = ui.make_id("viewer-thumbnail");
  ui.sense(region_id, area, kit::Sense::drag_only());
  const kit::PointerState& pointer = ctx.interaction().pointer();
  SwipePress& press = ctx.memory().kept<SwipePress>(region_id);
  if (pointer.went_down[0] && pointer.known && area.Contains(pointer.pos)) press.start = pointer.pos;
  if (pointer.went_up[0] && press.start) {
    if (pointer.known) {
      if (int s = viewer_swipe_step(pointer.pos - *press.start); s != 0) step = s;
    }
    press.start.reset();
  }

  kit::Painter p = ui.painter();
  Rect inset(area.Min.x + 24, area.Min.y + 24, area.Max.x - 24, area.Max.y - 24);
  if (std::optional<ThumbnailTexture> thumb = request_thumbnail(state.thumbnails, file, 1280);
      thumb && thumb->texture && inset.GetWidth() > 0 && inset.GetHeight() > 0) {
    Rect shown = inset;
    if (thumb->width > 0 && thumb->height > 0) {
      const float scale = std::min(inset.GetWidth() / thumb->width, inset.GetHeight() / thumb->height);
      shown = kit::centered_rect(inset.GetCenter(), Vec2(thumb->width * scale, thumb->height * scale));
    }
    p.draw_list()->AddImage(reinterpret_cast<ImTextureID>(thumb->texture->id()), shown.Min, shown.Max, Vec2(0, 0),
                            Vec2(1, 1), kit::paint_color(white));
  }

  if (file.kind != core::MediaKind::Video) return;
  const Vec2 c = area.GetCenter();
  kit::Response play = ui.sense(ui.make_id("viewer-play"), kit::centered_rect(c, Vec2(84, 84)), kit::Sense::click_only());
  ctx.tooltip(play, "Play in the default player (Enter)");
  p.circle_filled(c, 42, kit::rgba(0, 0, 0, play.hovered ? 190 : 150));
  p.circle_stroke(c, 42, 1.5f, kit::rgba(90, 90, 90, 90));
  p.draw_list()->AddTriangleFilled(Vec2(c.x - 8, c.y - 18), Vec2(c.x + 22, c.y), Vec2(c.x - 8, c.y + 18),
                                   kit::paint_color(white));
  if (play.clicked && opens_with_default_app(file)) host.open_with_default_app(file.path);
}

void look_button_pill(const kit::Painter& p, const Rect& r, bool flat) {
  p.rect_filled(r, 22, kit::rgba(0, 0, 0, 160));
  paint_icon(p, kit::centered_rect(Vec2(r.Min.x + 26, r.GetCenter().y), Vec2(18, 18)), flat ? 59 : 26, white);
  const auto& layout = p.fonts().layout(kit::FontFamily::semibold, 14, flat ? "360°" : "Flat");
  p.text_layout(layout, Vec2(r.Min.x + 44, r.GetCenter().y - layout.size().y / 2), white);
}

}  // namespace

std::uint32_t viewer_screen_size(float density, float viewer_width, float picture_height,
                                 std::uint32_t max_texture_side) {
  const float wanted = std::max(256.f, density * std::max(viewer_width, picture_height));
  const auto steps = static_cast<std::uint32_t>(std::ceil(wanted / 256));
  return std::min(256 * steps, std::max<std::uint32_t>(max_texture_side, 256));
}

std::vector<ViewerRequest> viewer_file_requests(const core::MediaFile& file, ViewerShows shows, bool full_wanted) {
  switch (shows) {
    case ViewerShows::look_around: return {{file, 1}, {file, 2}};
    case ViewerShows::stage:
      if (full_wanted) return {{file, 1}, {file, 2}};
      return {{file, 1}};
    case ViewerShows::player:
    case ViewerShows::thumbnail: break;
  }
  return {};
}

void append_neighbour_requests(AppState& state, std::vector<ViewerRequest>& requests,
                               const std::optional<core::MediaFile>& previous,
                               const std::optional<core::MediaFile>& next, const ViewerFileList& list) {
  if (next && is_photo(*next)) requests.push_back({*next, 1});
  if (previous && is_photo(*previous)) requests.push_back({*previous, 1});
  if (!list.found || list.position + 2 >= list.ids.size()) return;
  const core::MediaFile* after_next = current_project_file(state, list.ids[list.position + 2]);
  if (after_next != nullptr && is_photo(*after_next)) requests.push_back({*after_next, 1});
}

int viewer_swipe_step(Vec2 drag) {
  if (std::abs(drag.x) < 80 || std::abs(drag.x) <= 1.5f * std::abs(drag.y)) return 0;
  return drag.x < 0 ? 1 : -1;
}

Rect viewer_look_button_rect(const Rect& viewer, const Rect& picture) {
  return Rect(viewer.Max.x - 128, picture.Min.y + 12, viewer.Max.x - 12, picture.Min.y + 56);
}

void viewer_picture_display(Ui& ui, AppState& state, ViewerState& viewer, ViewerHost& host, ViewerPictures& pictures,
                            const ViewerDisplayInputs& in, int& step) {
  const core::MediaFile& file = *in.file;
  if (std::optional<LookAngles> look = pending_look_take()) viewer.look = *look;

  const bool panorama = is_photo(file) && file.panorama.value_or(false) && host.has_panorama_view();
  const bool flat = viewer.flat;
  ViewerShows shows = ViewerShows::thumbnail;
  if (is_photo(file)) shows = panorama && !flat ? ViewerShows::look_around : ViewerShows::stage;
  else if (viewer_file_playable(host, file)) shows = ViewerShows::player;

  const kit::Painter p = ui.painter();
  bool full_wanted = false;
  switch (shows) {
    case ViewerShows::look_around: {
      std::optional<ViewerPicture> found = pictures.lookup(file);
      if (!found || !found->texture) {
        centered_text(p, kit::FontFamily::text, 14, in.picture.GetCenter(), caption, "Loading the 360° photo…");
      } else {
        host.panorama_view(ui, in.picture, found->texture->id(), found->size, viewer.look);
        viewer.loaded = found->tag;
        const std::string label = host.look_label(viewer.look);
        if (!label.empty()) {
          const auto& layout = p.fonts().layout(kit::FontFamily::text, 12.5f, label);
          const Vec2 s = layout.size();
          p.text_layout(layout, Vec2(in.viewer.GetCenter().x - s.x / 2, in.picture.Max.y - 14 - s.y), caption);
        }
      }
      viewer.stage_shown = false;
      break;
    }
    case ViewerShows::stage: {
      StageCall call{in.picture, in.previous, in.next, file};
      StageShown shown = pictures.show_photo(ui, state, viewer, call);
      viewer.loaded = shown.loaded;
      viewer.texture = shown.texture;
      viewer.fit_scale = shown.fit_scale;
      viewer.picture_size = shown.size;
      viewer.picture_rect = in.picture;
      viewer.stage_shown = true;
      if (shown.step != 0) step = shown.step;
      full_wanted = shown.full_wanted;
      host.copy_area_frame(ui, state, viewer, file, in.copy_requested);
      break;
    }
    case ViewerShows::player: {
      viewer.loaded = viewer_not_a_photo;
      viewer.texture.reset();
      viewer.stage_shown = false;
      if (int s = host.viewer_video_show(ui, state, in.picture, file.path); s != 0) step = s;
      break;
    }
    case ViewerShows::thumbnail: {
      host.viewer_video_stop();
      viewer.loaded = viewer_not_a_photo;
      viewer.texture.reset();
      thumbnail_view(ui, state, host, file, in.picture, step);
      viewer.stage_shown = false;
      break;
    }
  }

  if (panorama) {
    const Rect button = viewer_look_button_rect(in.viewer, in.picture);
    kit::Response r = ui.sense(ui.make_id("viewer-look-button"), button, kit::Sense::click_only());
    ui.ctx().tooltip(r, flat ? "Look around inside the photo" : "Show the whole photo flat");
    if (r.clicked) viewer.flat = !flat;
    look_button_pill(p, button, flat);
  }

  std::vector<ViewerRequest> wanted = viewer_file_requests(file, shows, full_wanted);
  if (in.list != nullptr) append_neighbour_requests(state, wanted, in.previous, in.next, *in.list);
  pictures.request(wanted, viewer_screen_size(ui.ctx().pixels_per_point(), in.viewer.GetWidth(),
                                              in.picture.GetHeight(), pictures.max_texture_side()));
}

}  // namespace fotarium::app::ui
