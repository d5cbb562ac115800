#include "app/cull/photo_stage.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/state/app_state.h"
#include "app/ui/widgets/labels.h"
#include "app/ui/widgets/progress.h"

namespace fotarium::app::cull {

namespace {

using kit::Rect;
using kit::Vec2;

constexpr ui::Icon icon_warning = 34;
constexpr float neighbour_gap = 32;
constexpr double double_click_seconds = 0.4;
// A press that moved further than this is a drag, not a tap.
constexpr float tap_slop = 4;
constexpr kit::Color white = kit::rgba(255, 255, 255, 255);

struct CardColors {
  kit::Color title, name, track;
};

CardColors card_colors(bool dark) {
  if (dark) return {kit::rgba(200, 200, 200, 200), kit::rgba(140, 140, 140, 140), kit::rgba(40, 40, 40, 40)};
  return {kit::rgba(107, 107, 112, 255), kit::rgba(75, 75, 78, 179), kit::rgba(236, 236, 238, 255)};
}

struct Picture {
  std::optional<StageTexture> texture;
  bool failed = false;
  Vec2 size{4, 3};
};

// The photo's picture as the stage draws it: the loader's decode, else (unless the decode
// failed) its thumbnail; and the size it is fitted by.
Picture find_picture(StagePictures& pictures, const core::MediaFile& file) {
  Picture p;
  p.texture = pictures.decoded(file);
  if (!p.texture) {
    p.failed = pictures.failed(file, Quality::Display);
    if (!p.failed) {
      p.texture = pictures.thumbnail(file);
      if (p.texture) p.texture->quality = Quality::Thumbnail;
    }
  }
  if (p.texture && !p.texture->texture) p.texture.reset();
  std::optional<Vec2> texture_size;
  if (p.texture) texture_size = Vec2(p.texture->width, p.texture->height);
  p.size = stage_picture_size(pictures.photo_size(file), texture_size);
  return p;
}

void draw_texture(const kit::Painter& p, const StageTexture& texture, const Rect& where) {
  p.draw_list()->AddImage(reinterpret_cast<ImTextureID>(texture.texture->id()), where.Min, where.Max, Vec2(0, 0),
                          Vec2(1, 1), kit::paint_color(white));
}

void centred_text(const kit::Painter& p, float size, Vec2 centre, kit::Color color, std::string_view text) {
  if (text.empty()) return;
  const auto& layout = p.fonts().layout(kit::FontFamily::text, size, text);
  Vec2 s = layout.size();
  p.text_layout(layout, Vec2(centre.x - s.x / 2, centre.y - s.y / 2), color);
}

void failure_card(const kit::Painter& p, Vec2 c, const CardColors& colors, std::string_view name) {
  ui::paint_icon(p, kit::centered_rect(Vec2(c.x, c.y - 22), Vec2(40, 40)), icon_warning, colors.title);
  centred_text(p, 14, Vec2(c.x, c.y + 18), colors.title, "This photo couldn’t be shown.");
  centred_text(p, 12.5f, Vec2(c.x, c.y + 40), colors.name, name);
}

bool inside(const Rect& r, Vec2 p) { return p.x >= r.Min.x && p.x <= r.Max.x && p.y >= r.Min.y && p.y <= r.Max.y; }

struct Zoomer {
  ViewZoom& view;
  Rect rect;
  Vec2 picture;
  float ppp;
  float effective() const { return ui::view_effective_zoom(view, rect.GetSize(), picture.x, picture.y, ppp); }
  void zoom_to(float target, std::optional<Vec2> focus) {
    ui::view_zoom_at(view, target, focus, rect, picture.x, picture.y, ppp);
  }
  void pan(Vec2 d) { ui::view_pan_by(view, d.x, d.y, rect, picture.x, picture.y, ppp); }
  bool fits() const {
    float z = effective();
    Vec2 s = rect.GetSize();
    return picture.x * z / ppp <= s.x + 0.5f && picture.y * z / ppp <= s.y + 0.5f;
  }
};

// The zoom factor of this frame's Ctrl+wheel turns (and of a pinch the window reports).
float gesture_zoom(kit::FrameInput& input) {
  float dy = 0;
  for (const kit::WheelEvent& w : input.wheel)
    if (w.modifiers.ctrl || w.modifiers.command) dy += w.points().y;
  return input.zoom * std::exp(dy / 200.0f);
}

void draw_neighbours(const kit::Painter& p, StagePictures& pictures, const StageRequest& request, float shift,
                     float ppp) {
  const Rect& rect = request.rect;
  float w = rect.GetWidth();
  const core::MediaFile* sides[2] = {request.previous, request.next};
  for (int i = 0; i < 2; ++i) {
    if (!sides[i]) continue;
    float direction = i == 0 ? -1.0f : 1.0f;
    float x = rect.Min.x + shift + direction * (w + neighbour_gap);
    Rect place(x, rect.Min.y, x + w, rect.Max.y);
    if (place.Min.x > rect.Max.x || place.Max.x < rect.Min.x) continue;
    Picture picture = find_picture(pictures, *sides[i]);
    if (!picture.texture) continue;
    draw_texture(p, *picture.texture, ui::view_photo_rect(ViewZoom{}, place, picture.size.x, picture.size.y, ppp));
  }
}

}  // namespace

StageOutput photo_stage(kit::Ui& ui, StagePictures& pictures, ViewZoom& view, SwipeState& swipe,
                        const StageRequest& request) {
  StageOutput out;
  kit::Context& ctx = ui.ctx();
  const Rect& rect = request.rect;
  const ViewZoom on_entry = view;
  double now = ctx.time();

  out.response = ui.sense(request.id, rect, kit::Sense::drag_and_focus());
  const kit::Response& r = out.response;
  kit::Painter p = ui.painter();
  p.push_clip(rect);
  p.rect_filled(rect, 0, request.background);

  Picture picture = request.file ? find_picture(pictures, *request.file) : Picture{};
  float ppp = ctx.pixels_per_point();
  Zoomer z{view, rect, picture.size, ppp};
  out.picture_size = picture.size;
  out.fit_scale = ui::view_fit_scale(rect.GetSize(), picture.size.x, picture.size.y, ppp);

  const kit::PointerState& pointer = ctx.interaction().pointer();
  std::optional<Vec2> focus;
  if (pointer.known && inside(rect, pointer.pos)) focus = pointer.pos;

  // Zoom with the wheel and pinch while the pointer is over the stage or it is dragged.
  if (r.hovered || r.dragged || swipe.dragging) {
    float delta = gesture_zoom(ctx.input());
    if (std::fabs(delta - 1) > 0.0005f) z.zoom_to(z.effective() * delta, focus);
    float dy = plain_wheel_delta(ctx).y;
    if (std::fabs(dy) > 0.01f) z.zoom_to(z.effective() * wheel_zoom_factor(dy), focus);
  }

  // Drags: the toolkit says that one goes on; where it started and how far it went this
  // frame the stage follows itself.
  bool drag_started = r.dragged && !swipe.dragging;
  bool drag_stopped = !r.dragged && swipe.dragging;
  if (drag_started) {
    swipe.drag = Vec2(0, 0);
    swipe.travel = 0;
    swipe.settle_start.reset();
    swipe.swiping = request.swipe && z.fits();
    swipe.pointer = pointer.pos;
  }
  if (r.dragged) {
    Vec2 delta(pointer.pos.x - swipe.pointer.x, pointer.pos.y - swipe.pointer.y);
    swipe.pointer = pointer.pos;
    swipe.travel += std::hypot(delta.x, delta.y);
    if (swipe.swiping) swipe.drag = Vec2(swipe.drag.x + delta.x, swipe.drag.y + delta.y);
    else if (delta.x != 0 || delta.y != 0) z.pan(delta);
  }
  swipe.dragging = r.dragged;
  if (drag_stopped && swipe.swiping) {
    SwipeRelease release =
        swipe_release(swipe.drag, rect.GetWidth(), request.previous != nullptr, request.next != nullptr);
    out.swipe_step = release.step;
    swipe.offset = release.offset;
    swipe.swiping = false;
    if (std::fabs(swipe.offset) > 1) swipe.settle_start = now;
    else swipe.settle_start.reset();
  }

  // A tap (or a double click) goes to actual size around the pointer, and back to fit.
  bool tapped = r.clicked && (r.keyboard_activated || swipe.travel <= tap_slop);
  bool toggle = false;
  if (request.tap_zoom && tapped) {
    toggle = true;
  } else if (request.double_click_zoom && tapped && !r.keyboard_activated) {
    if (now - swipe.last_click <= double_click_seconds) {
      toggle = true;
      swipe.last_click = -1e9;
    } else {
      swipe.last_click = now;
    }
  }
  if (toggle) z.zoom_to(zoom_toggle_target(z.effective(), out.fit_scale), focus);

  SwipeShift shift;
  if (request.swipe) shift = swipe_shift(swipe, now, request.previous != nullptr, request.next != nullptr);
  if (shift.animating) ctx.repaint().request();
  if (!swipe.swiping && swipe.settle_start && !shift.animating) swipe.settle_start.reset();
  float s = shift.shift;

  Rect picture_rect = ui::view_photo_rect(view, rect, picture.size.x, picture.size.y, ppp);
  Vec2 centre = rect.GetCenter();
  centre.x += s;
  CardColors colors = card_colors(request.dark);
  if (picture.texture) {
    Rect shifted(picture_rect.Min.x + s, picture_rect.Min.y, picture_rect.Max.x + s, picture_rect.Max.y);
    draw_texture(p, *picture.texture, shifted);
    out.texture_size = Vec2(picture.texture->width, picture.texture->height);
    out.source_quality = picture.texture->quality;
  } else if (picture.failed) {
    failure_card(p, centre, colors, request.file ? std::string_view(request.file->name) : std::string_view());
  } else {
    ui::paint_spinner(p, kit::centered_rect(centre, Vec2(28, 28)), colors.title, colors.track,
                      static_cast<float>(now));
    ctx.repaint().request();
  }
  if (std::fabs(s) > 0.5f) draw_neighbours(p, pictures, request, s, ppp);
  p.pop_clip();

  if (picture.texture && request.file)
    out.wants_full = stage_wants_full(picture.texture->quality, pictures.failed(*request.file, Quality::Full),
                                      picture.texture->width, picture.size.x, z.effective());
  picture_rect.ClipWithFull(rect);
  out.picture_rect = picture_rect;
  out.view_changed = !(view == on_entry);
  return out;
}

namespace {

// The photo loader's pictures, with the thumbnail cache filling in until they arrive.
class LoaderPictures : public StagePictures {
 public:
  LoaderPictures(AppState& state, PhotoLoader& loader) : state_(state), loader_(loader) {}
  std::optional<StageTexture> decoded(const core::MediaFile& file) override {
    std::optional<LoadedPhoto> photo = loader_texture(loader_, file);
    if (!photo || !photo->texture) return std::nullopt;
    return StageTexture{photo->texture, photo->width, photo->height, photo->quality};
  }
  bool failed(const core::MediaFile& file, Quality quality) override {
    if (quality == Quality::Display) return loader_failure(loader_, file).has_value();
    return loader_failed(loader_, photo_key(file), quality);
  }
  std::optional<Vec2> photo_size(const core::MediaFile& file) override {
    auto size = loader_photo_size(loader_, file);
    if (!size) return std::nullopt;
    return Vec2(size->first, size->second);
  }
  std::optional<StageTexture> thumbnail(const core::MediaFile& file) override {
    std::optional<ThumbnailTexture> t = request_thumbnail(state_.thumbnails, file, 512);
    if (!t || !t->texture) return std::nullopt;
    return StageTexture{t->texture, t->width, t->height, Quality::Thumbnail};
  }

 private:
  AppState& state_;
  PhotoLoader& loader_;
};

}  // namespace

StageOutput photo_stage(kit::Ui& ui, AppState& state, PhotoLoader& loader, ViewZoom& view, SwipeState& swipe,
                        const StageRequest& request) {
  LoaderPictures pictures(state, loader);
  return photo_stage(ui, pictures, view, swipe, request);
}

}  // namespace fotarium::app::cull
