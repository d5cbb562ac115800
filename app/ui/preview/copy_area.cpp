#include "app/ui/preview/copy_area.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "media/media_errors.h"
#include "media/picture_decoding.h"
#include "media/runtime.h"
#include "platform/window/clipboard.h"

namespace fotarium::app::ui {

using kit::Color;
using kit::Rect;
using kit::Vec2;

namespace {

// A rectangle narrower or lower than this (normalised) cannot be copied.
constexpr float min_copy_extent = 0.002f;

std::mutex selection_mutex;
CopyAreaSelection selection;

// What the drag region remembers between frames: whether the button was down on it.
struct DragMemory {
  bool pressed = false;
  Vec2 press_at{0, 0};
};

// The whole part of `value` rounded down or up, negative taken as 0, as a pixel index.
std::uint32_t edge(double value, bool up) {
  double rounded = up ? std::ceil(value) : std::floor(value);
  if (!(rounded > 0)) return 0;  // NaN too
  if (rounded >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(rounded);
}

void centred_text(kit::Ui& ui, kit::FontFamily family, const Rect& r, std::string_view text) {
  Vec2 size = kit::text_size(ui.fonts(), family, 13, text);
  ui.painter().text(family, 13, Vec2(r.GetCenter().x - size.x / 2, r.GetCenter().y - size.y / 2), kit::rgb(255, 255, 255),
                    text);
}

}  // namespace

std::atomic<bool> copy_command_pending{false};

std::mutex& copy_area_selection_mutex() { return selection_mutex; }
CopyAreaSelection& copy_area_selection() { return selection; }

void copy_area_select() {
  std::lock_guard lock(selection_mutex);
  selection.mode = CopyAreaSelection::selecting;
  selection.has_rect = false;
}

void copy_area_end() {
  std::lock_guard lock(selection_mutex);
  selection.mode = CopyAreaSelection::off;
}

bool copy_area_selecting() {
  std::lock_guard lock(selection_mutex);
  return selection.mode != CopyAreaSelection::off;
}

CopyAreaJobs& copy_area_jobs() {
  static CopyAreaJobs jobs;
  return jobs;
}

PixelRect copy_area_pixels(const NormalRect& rect, std::uint32_t width, std::uint32_t height) {
  PixelRect p;
  if (width == 0 || height == 0) return p;
  // The start is kept inside the picture before the end is worked out from it, so that a
  // rectangle at the right or bottom edge still gives a pixel of the picture.
  p.x0 = std::min(edge(double{rect[0]} * width, false), width - 1);
  p.y0 = std::min(edge(double{rect[1]} * height, false), height - 1);
  p.x1 = std::clamp(edge(double{rect[2]} * width, true), p.x0 + 1, width);
  p.y1 = std::clamp(edge(double{rect[3]} * height, true), p.y0 + 1, height);
  return p;
}

media::RgbaImage copy_area_crop(const media::RgbaImage& picture, const NormalRect& rect) {
  PixelRect p = copy_area_pixels(rect, picture.width, picture.height);
  media::RgbaImage part;
  if (picture.width == 0 || picture.height == 0) return part;
  part.width = p.x1 - p.x0;
  part.height = p.y1 - p.y0;
  part.pixels.resize(std::size_t{part.width} * part.height * 4);
  for (std::uint32_t y = p.y0; y < p.y1; ++y) {
    const std::uint8_t* from = picture.pixels.data() + (std::size_t{y} * picture.width + p.x0) * 4;
    std::copy_n(from, std::size_t{part.width} * 4, part.pixels.data() + std::size_t{y - p.y0} * part.width * 4);
  }
  return part;
}

namespace {

std::expected<void, std::string> copy_area(const CopyAreaRequest& request) {
  auto runtime = media::media_runtime_start();
  if (!runtime) return std::unexpected(runtime.error());
  std::expected<void, std::string> outcome = [&]() -> std::expected<void, std::string> {
    auto picture = media::wic_open_picture(request.path);
    if (!picture) return std::unexpected(picture.error());
    auto pixels = media::wic_decode_frame(*picture, media::DecodeSize::full(), false);
    if (!pixels) return std::unexpected(pixels.error());
    media::RgbaImage part = copy_area_crop(*pixels, request.rect);
    // The PNG is made in memory: no file that another job or program could read or replace.
    std::optional<std::string> png;
    if (auto factory = media::wic_factory()) {
      auto encoded = (*factory)->encode_picture(platform::imaging::ContainerFormat::png,
                                                std::span<const std::uint8_t>(part.pixels), {part.width, part.height},
                                                platform::imaging::PixelFormat::rgba32, std::nullopt);
      if (encoded && !encoded->empty()) png = std::move(*encoded);
    }
    std::optional<std::span<const std::uint8_t>> png_bytes;
    if (png) png_bytes = std::span(reinterpret_cast<const std::uint8_t*>(png->data()), png->size());
    return platform::window::copy_image_to_clipboard(part.pixels, part.width, part.height, png_bytes);
  }();
  media::media_runtime_stop(*runtime);
  return outcome;
}

}  // namespace

void copy_area_job(CopyAreaRequest request) {
  std::expected<void, std::string> outcome = copy_area(request);
  if (request.result) {
    std::lock_guard lock(request.result->mutex);
    request.result->result = std::move(outcome);
  }
  request_repaint(request.repaint);
}

void copy_area_start(AppState& state, const std::filesystem::path& path, std::string name, const NormalRect& rect) {
  auto slot = std::make_shared<CopyResultSlot>();
  CopyAreaRequest request{path, rect, slot, state.repaint};
  if (!state.threads.start("copy-area", [request = std::move(request)]() mutable { copy_area_job(std::move(request)); })) {
    std::lock_guard lock(slot->mutex);
    slot->result = std::unexpected(std::string("No thread could be started for the copy."));
  }
  std::lock_guard lock(copy_area_jobs().mutex);
  copy_area_jobs().entries.push_back(PendingCopy{std::move(name), std::move(slot)});
}

bool copy_area_poll(AppState& state, PendingCopy& entry) {
  std::optional<std::expected<void, std::string>> taken;
  {
    std::lock_guard lock(entry.result->mutex);
    taken = std::exchange(entry.result->result, std::nullopt);
  }
  if (!taken) return true;
  if (*taken) {
    notice_post(state.activities, notice_info("copy-photo", "Copied the photo", entry.name));
  } else {
    notice_post(state.activities, notice_error("copy-photo", "Couldn’t copy the photo", taken->error()));
  }
  return false;
}

void copy_area_poll_all(AppState& state) {
  CopyAreaJobs& jobs = copy_area_jobs();
  std::lock_guard lock(jobs.mutex);
  std::erase_if(jobs.entries, [&](PendingCopy& entry) { return !copy_area_poll(state, entry); });
}

Rect copy_area_photo_rect(const Rect& picture_area, Vec2 photo_size, float density, const ViewZoom& zoom) {
  return view_photo_rect(zoom, picture_area, photo_size.x, photo_size.y, density);
}

Vec2 copy_area_normalised(const Rect& photo, Vec2 point) {
  auto axis = [](float q, float lo, float hi) {
    float span = hi - lo;
    if (!(span > 0)) return 0.0f;
    return std::clamp((q - lo) / span, 0.0f, 1.0f);
  };
  return Vec2(axis(point.x, photo.Min.x, photo.Max.x), axis(point.y, photo.Min.y, photo.Max.y));
}

void copy_area_frame(kit::Ui& ui, AppState& state, const Rect& picture_area, const Rect& photo,
                     const std::filesystem::path& path, const std::string& name) {
  kit::Context& ctx = ui.ctx();
  std::optional<NormalRect> start_copy;
  {
    std::lock_guard lock(selection_mutex);
    if (selection.mode == CopyAreaSelection::off) return;

    // Input: registered after the stage, so drags over the picture select.
    kit::Id drag_id = ui.make_id("copy-area-drag");
    kit::Response drag = ui.sense(drag_id, picture_area, kit::Sense::drag_only());
    DragMemory& memory = ctx.memory().kept<DragMemory>(drag_id);
    const kit::PointerState& pointer = ctx.interaction().pointer();
    if (drag.pressed && !memory.pressed) {
      memory.press_at = pointer.pos;
      if (pointer.known) {
        selection.mode = CopyAreaSelection::dragging;
        Vec2 n = copy_area_normalised(photo, pointer.pos);
        selection.start = {n.x, n.y};
      } else {
        selection.mode = CopyAreaSelection::selecting;
      }
    } else if (drag.dragged && pointer.known && selection.mode == CopyAreaSelection::dragging &&
               (pointer.pos.x != memory.press_at.x || pointer.pos.y != memory.press_at.y)) {
      // A press that has not moved is a click, not a rectangle.
      Vec2 n = copy_area_normalised(photo, pointer.pos);
      selection.has_rect = true;
      selection.rect = {std::min(selection.start[0], n.x), std::min(selection.start[1], n.y),
                        std::max(selection.start[0], n.x), std::max(selection.start[1], n.y)};
    }
    memory.pressed = drag.pressed;

    // Drawing.
    kit::Painter p = ui.painter();
    const Color shade = kit::rgba(0, 0, 0, 130);
    if (selection.has_rect) {
      Rect s(photo.Min.x + selection.rect[0] * photo.GetWidth(), photo.Min.y + selection.rect[1] * photo.GetHeight(),
             photo.Min.x + selection.rect[2] * photo.GetWidth(), photo.Min.y + selection.rect[3] * photo.GetHeight());
      p.rect_filled(Rect(photo.Min.x, photo.Min.y, photo.Max.x, s.Min.y), 0, shade);
      p.rect_filled(Rect(photo.Min.x, s.Max.y, photo.Max.x, photo.Max.y), 0, shade);
      p.rect_filled(Rect(photo.Min.x, s.Min.y, s.Min.x, s.Max.y), 0, shade);
      p.rect_filled(Rect(s.Max.x, s.Min.y, photo.Max.x, s.Max.y), 0, shade);
      p.rect_stroke_inside(s, 0, 2, kit::rgb(255, 255, 255));
    } else {
      p.rect_filled(photo, 0, kit::rgba(0, 0, 0, 60));
    }
    Rect bar = kit::centered_rect(Vec2(picture_area.GetCenter().x, picture_area.Min.y + 34), Vec2(360, 48));
    p.rect_filled(bar, 24, kit::rgba(0, 0, 0, 190));
    std::string_view hint = selection.has_rect ? copy_area_hint_again : copy_area_hint_empty;
    Vec2 hint_size = kit::text_size(ui.fonts(), kit::FontFamily::text, 13, hint);
    p.text(kit::FontFamily::text, 13, Vec2(bar.Min.x + 18, bar.GetCenter().y - hint_size.y / 2), kit::rgb(255, 255, 255),
           hint);
    Rect copy_rect(bar.Max.x - 168, bar.Min.y + 4, bar.Max.x - 76, bar.Min.y + 44);
    Rect cancel_rect(bar.Max.x - 72, bar.Min.y + 4, bar.Max.x - 6, bar.Min.y + 44);
    kit::Response copy = ui.sense(ui.make_id("copy-area-copy"), copy_rect, kit::Sense::click_only());
    kit::Response cancel = ui.sense(ui.make_id("copy-area-cancel"), cancel_rect, kit::Sense::click_only());
    p.rect_filled(copy_rect, 20, selection.has_rect ? kit::rgb(10, 100, 216) : kit::rgba(40, 40, 40, 40));
    centred_text(ui, kit::FontFamily::semibold, copy_rect, "Copy Area");
    centred_text(ui, kit::FontFamily::text, cancel_rect, "Cancel");

    // Decision.
    bool pending = copy_command_pending.exchange(false);
    bool ctrl_c = ctx.input().key_pressed(kit::Modifiers{false, true, false, true}, SDLK_c);
    if (cancel.clicked) {
      selection.mode = CopyAreaSelection::off;
    } else if (copy.clicked || pending || ctrl_c) {
      const NormalRect& r = selection.rect;
      if (selection.has_rect && r[2] - r[0] > min_copy_extent && r[3] - r[1] > min_copy_extent) {
        selection.mode = CopyAreaSelection::off;
        start_copy = r;
      }
    }
  }
  // The job list has its own lock, never taken while the selection's is held.
  if (start_copy) copy_area_start(state, path, name, *start_copy);
}

void copy_area_viewer_frame(kit::Ui& ui, AppState& state, const Rect& picture_area, Vec2 photo_size, float density,
                            const ViewZoom& zoom, const std::filesystem::path& path, const std::string& name,
                            bool copy_requested) {
  if (copy_requested && copy_area_selecting()) copy_command_pending = true;
  copy_area_frame(ui, state, picture_area, copy_area_photo_rect(picture_area, photo_size, density, zoom), path, name);
}

}  // namespace fotarium::app::ui
