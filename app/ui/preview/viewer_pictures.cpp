// The viewer's pictures: the photo loader's decodes drawn by the photo stage, the stage
// bar with the viewer's colours, and the stage's flash.
#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <variant>

#include "app/cull/photo_loader.h"
#include "app/cull/photo_stage.h"
#include "app/cull/stage_bar.h"
#include "app/cull/stage_flash.h"
#include "app/state/app_state.h"
#include "app/ui/preview/viewer_frame.h"
#include "app/ui/preview/viewer_state.h"

namespace fotarium::app::ui {

namespace {

cull::StageBarItem stage_item(const ViewerBarItem& item) {
  switch (item.kind) {
    case ViewerBarItem::Kind::icon_button: return cull::StageIconButton{item.tooltip, item.enabled, item.icon};
    case ViewerBarItem::Kind::labelled: {
      cull::StageIconMode mode = item.icon_coloring == 0   ? cull::StageIconMode::plain
                                 : item.icon_coloring == 1 ? cull::StageIconMode::tinted
                                                           : cull::StageIconMode::none;
      if (item.icon == no_icon) mode = cull::StageIconMode::none;
      return cull::StageButton{item.label, item.tooltip, item.icon, mode, item.color, item.active, item.enabled};
    }
    case ViewerBarItem::Kind::text: return cull::StageText{item.label};
    case ViewerBarItem::Kind::stars: return cull::StageStars{item.rating, {}};
    case ViewerBarItem::Kind::mark: return cull::StageToggle{item.label, item.tooltip, item.marked};
  }
  return cull::StageText{};
}

std::vector<cull::StageBarGroup> stage_groups(const std::vector<ViewerBarGroup>& groups) {
  std::vector<cull::StageBarGroup> out;
  for (const ViewerBarGroup& group : groups) {
    cull::StageBarGroup g;
    for (const ViewerBarItem& item : group) g.push_back(stage_item(item));
    out.push_back(std::move(g));
  }
  return out;
}

// The display's largest texture side, asked once of the current GL context; 8192 without one.
std::uint32_t gl_max_texture_side() {
  static const std::uint32_t side = [] {
    if (SDL_GL_GetCurrentContext() == nullptr) return 8192u;
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    return value > 0 ? static_cast<std::uint32_t>(value) : 8192u;
  }();
  return side;
}

class LoaderPictures final : public ViewerPictures {
 public:
  LoaderPictures(AppState& state, ViewerHost& host)
      : loader_(cull_loader_new(state.thumbnails.upload, state.repaint, host.recipe_render())) {}

  void begin_frame() override {
    loader_->max_texture_side = gl_max_texture_side();
    cull_loader_poll(*loader_);
  }

  std::optional<ViewerPicture> lookup(const core::MediaFile& file) override {
    std::optional<LoadedPhoto> photo = loader_texture(*loader_, file);
    if (!photo || !photo->texture) return std::nullopt;
    return ViewerPicture{photo->texture, Vec2(photo->width, photo->height),
                         static_cast<std::uint8_t>(photo->quality == Quality::Full ? 2 : 1)};
  }

  StageShown show_photo(Ui& ui, AppState& state, ViewerState& viewer, const StageCall& call) override {
    cull::StageRequest request;
    request.rect = call.area;
    request.previous = call.previous ? &*call.previous : nullptr;
    request.next = call.next ? &*call.next : nullptr;
    request.id = ui.make_id("viewer-stage");
    request.file = &call.file;
    request.background = kit::rgba(14, 14, 16, 255);
    request.dark = true;
    request.swipe = true;
    request.tap_zoom = false;
    request.double_click_zoom = true;
    cull::StageOutput out = cull::photo_stage(ui, state, *loader_, viewer.zoom, viewer.stage_memory, request);
    StageShown shown;
    shown.step = static_cast<std::int8_t>(out.swipe_step);
    shown.size = out.picture_size;
    shown.fit_scale = out.fit_scale;
    shown.full_wanted = out.wants_full;
    // What the stage drew: a thumbnail is not yet the photo.
    if (out.source_quality != Quality::Thumbnail) {
      if (std::optional<LoadedPhoto> photo = loader_texture(*loader_, call.file)) shown.texture = photo->texture;
      shown.loaded = out.source_quality == Quality::Full ? 2 : 1;
    }
    return shown;
  }

  void request(const std::vector<ViewerRequest>& wanted, std::uint32_t screen_size) override {
    std::vector<LoaderWish> wishes;
    wishes.reserve(wanted.size());
    for (const ViewerRequest& r : wanted) wishes.emplace_back(r.file, r.tag == 2 ? Quality::Full : Quality::Display);
    loader_->reduced_size = screen_size;
    cull_loader_request(*loader_, wishes);
  }

  std::uint32_t max_texture_side() override { return loader_->max_texture_side; }

  float bar_width(Ui& ui, const std::vector<ViewerBarGroup>& groups) override {
    return cull::stage_bar_width(ui.fonts(), stage_groups(groups));
  }

  std::vector<ViewerBarResponse> bar(Ui& ui, const Rect& viewer, const std::vector<ViewerBarGroup>& groups) override {
    cull::StageBarOutput out = cull::stage_bar(ui, ui.make_id("viewer-bar"), viewer.GetCenter().x, viewer.Max.y - 14,
                                               stage_groups(groups), cull::stage_bar_viewer_style());
    std::vector<ViewerBarResponse> responses;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      for (std::size_t i = 0; i < groups[g].size(); ++i) {
        ViewerBarResponse r;
        if (g < out.responses.size() && i < out.responses[g].size()) r.response = out.responses[g][i];
        if (groups[g][i].kind == ViewerBarItem::Kind::stars && out.star_clicked) {
          r.rating = static_cast<std::uint8_t>(std::clamp(out.star_value, 0, 5));
        }
        responses.push_back(r);
      }
    }
    return responses;
  }

  void paint_flash(Ui& ui, const Rect& picture, const std::optional<StageFlash>& flash) override {
    cull::stage_flash_paint(ui, picture, flash);
  }

 private:
  std::unique_ptr<PhotoLoader> loader_;
};

}  // namespace

std::unique_ptr<ViewerPictures> make_viewer_pictures(AppState& state, ViewerHost& host) {
  return std::make_unique<LoaderPictures>(state, host);
}

}  // namespace fotarium::app::ui
