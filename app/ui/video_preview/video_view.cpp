#include "app/ui/video_preview/video_view.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/ui/video_preview/viewer_video.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

namespace {

constexpr float kStripHeight = 52;
constexpr Icon kPlayIcon = 64;
constexpr Icon kPauseIcon = 65;
constexpr Icon kSoundIcon = 61;
constexpr kit::Color kWhite = kit::rgba(255, 255, 255, 255);
constexpr kit::Color kButtonHover = kit::rgba(30, 30, 30, 30);
constexpr kit::Color kSoundOff = kit::rgba(90, 90, 90, 90);

void centred_text(kit::Ui& ui, const kit::Rect& area, float size, kit::Color color, std::string_view text) {
  ImVec2 measured = kit::text_size(ui.fonts(), kit::FontFamily::text, size, text);
  Vec2 at(area.GetCenter().x - measured.x / 2, area.GetCenter().y - measured.y / 2);
  ui.painter().text(kit::FontFamily::text, size, at, color, text);
}

// Where the press on the picture area began, while the primary button is held.
struct SwipeStart {
  std::optional<Vec2> at;
};

struct Shown {
  bool exists = false;
  bool player = false;
  bool playing = false;
  bool muted = false;
  double position = 0;
  double duration = 0;
};

}  // namespace

kit::Rect video_picture_area(const kit::Rect& rect) {
  return kit::Rect(rect.Min.x, rect.Min.y, rect.Max.x, std::max(rect.Min.y, rect.Max.y - kStripHeight));
}

kit::Rect video_fitted_rect(const kit::Rect& picture_area, float aspect) {
  kit::Rect inset(picture_area.Min.x + 16, picture_area.Min.y + 16, picture_area.Max.x - 16, picture_area.Max.y - 16);
  float width = aspect * 1000;
  if (!(width > 0)) return inset;
  float scale = std::min(inset.GetWidth() / width, inset.GetHeight() / 1000);
  Vec2 size(width * scale, 1000 * scale);
  return kit::centered_rect(inset.GetCenter(), size);
}

int viewer_video_show(kit::Ui& ui, AppState& state, const std::string& path, const kit::Rect& rect) {
  kit::Context& ctx = ui.ctx();
  kit::Painter p = ui.painter();
  const kit::PointerState& pointer = ctx.interaction().pointer();
  const kit::Rect picture_area = video_picture_area(rect);
  const float c = rect.Max.y - 26;
  int step = 0;
  Shown shown;
  kit::Response area;
  bool moved_since_press = false;
  {
    std::lock_guard lock(viewer_video_mutex());
    viewer_video_open_locked(path, state.repaint);
    std::optional<ViewerVideo>& slot = viewer_video_slot();
    if (!slot) return 0;
    ViewerVideo& video = *slot;
    viewer_video_upload_locked(video, state.thumbnails.upload);

    kit::Id area_id = ui.make_id("viewer-video-picture");
    area = ui.sense(area_id, picture_area, kit::Sense::drag_only());
    const kit::Rect fitted = video_fitted_rect(picture_area, video.aspect);
    if (video.texture) {
      p.draw_list()->AddImage(reinterpret_cast<ImTextureID>(video.texture->id()), fitted.Min, fitted.Max,
                              Vec2(0, 0), Vec2(1, 1), kit::paint_color(kWhite));
    } else if (!video.error) {
      centred_text(ui, picture_area, 14, kit::rgba(180, 180, 180, 180), "Loading the video…");
    } else {
      centred_text(ui, picture_area, 14, kit::rgba(210, 210, 210, 210), *video.error);
    }

    shown.exists = true;
    shown.player = video.player.has_value();
    shown.playing = shown.player && video.player->shared->playing.load();
    shown.muted = video.muted;
    if (shown.player && !shown.playing) {
      Vec2 centre = fitted.GetCenter();
      p.circle_filled(centre, 42, area.hovered ? kit::rgba(0, 0, 0, 190) : kit::rgba(0, 0, 0, 150));
      p.circle_stroke(centre, 42, 1.5f, kit::rgba(90, 90, 90, 90));
      p.draw_list()->AddTriangleFilled(Vec2(centre.x - 8, centre.y - 18), Vec2(centre.x + 22, centre.y),
                                       Vec2(centre.x - 8, centre.y + 18), kit::paint_color(kWhite));
    }

    SwipeStart& swipe = ctx.memory().kept<SwipeStart>(area_id);
    if (pointer.went_down[0] && area.pressed && pointer.known) swipe.at = pointer.pos;
    if (swipe.at && pointer.known) {
      Vec2 moved(pointer.pos.x - swipe.at->x, pointer.pos.y - swipe.at->y);
      moved_since_press = std::abs(moved.x) > 6 || std::abs(moved.y) > 6;
      if (pointer.went_up[0]) step = video_swipe_step(moved.x, moved.y);
    }
    if (!pointer.down[0]) swipe.at.reset();
    shown.position = viewer_video_shown_position(video);
    shown.duration = video.duration;
  }
  // A press that travelled was a swipe, not a tap.
  if (area.clicked && !moved_since_press && step == 0) viewer_video_toggle();

  // Play or pause.
  kit::Rect play_rect(rect.Min.x + 20, c - 22, rect.Min.x + 64, c + 22);
  kit::Response play = ui.sense(ui.make_id("viewer-video-play"), play_rect, kit::Sense::click_only());
  ctx.tooltip(play, shown.playing ? "Pause (K)" : "Play (K)");
  if (play.hovered || play.pressed) p.circle_filled(play_rect.GetCenter(), 20, kButtonHover);
  paint_icon(p, kit::centered_rect(play_rect.GetCenter(), Vec2(18, 18)), shown.playing ? kPauseIcon : kPlayIcon,
             kWhite);
  if (play.clicked) viewer_video_toggle();

  // Sound on or off.
  kit::Rect sound_rect(rect.Max.x - 64, c - 22, rect.Max.x - 20, c + 22);
  kit::Response sound = ui.sense(ui.make_id("viewer-video-sound"), sound_rect, kit::Sense::click_only());
  bool off = shown.exists && shown.muted;
  ctx.tooltip(sound, off ? "Sound off: tap to turn it on" : "Sound on: tap to turn it off");
  Vec2 sc = sound_rect.GetCenter();
  if (sound.hovered || sound.pressed) p.circle_filled(sc, 20, kButtonHover);
  paint_icon(p, kit::centered_rect(sc, Vec2(17, 17)), kSoundIcon, off ? kSoundOff : kWhite);
  if (off) p.line(Vec2(sc.x - 10, sc.y + 10), Vec2(sc.x + 10, sc.y - 10), 1.6f, kWhite);
  if (sound.clicked) viewer_video_toggle_muted();

  // Elapsed and total time.
  std::string label = video_time_text(shown.position) + " / " + video_time_text(shown.duration);
  ImVec2 label_size = kit::text_size(ui.fonts(), kit::FontFamily::text, 13, label);
  float label_x = rect.Min.x + 74;
  p.text(kit::FontFamily::text, 13, Vec2(label_x, c - label_size.y / 2), kit::rgba(220, 220, 220, 220), label);

  // The scrub bar.
  if (shown.duration > 0) {
    float x0 = label_x + label_size.x + 16;
    float x1 = sound_rect.Min.x - 12;
    if (x1 - x0 > 40) {
      kit::Rect hit(x0 - 8, c - 22, x1 + 8, c + 22);
      kit::Response scrub = ui.sense(ui.make_id("viewer-video-scrub"), hit, kit::Sense::drag_only());
      ctx.tooltip(scrub, "Drag or tap to move through the video");
      double f = std::clamp(shown.position / shown.duration, 0.0, 1.0);
      p.rect_filled(kit::Rect(x0, c - 2, x1, c + 2), 2, kit::rgba(60, 60, 60, 60));
      float played = x0 + static_cast<float>(f) * (x1 - x0);
      p.rect_filled(kit::Rect(x0, c - 2, played, c + 2), 2, kit::rgba(61, 155, 255, 255));
      p.circle_filled(Vec2(played, c), scrub.hovered || scrub.pressed ? 8 : 6, kWhite);
      if ((scrub.clicked || scrub.pressed) && pointer.known) {
        {
          std::lock_guard lock(viewer_video_mutex());
          if (viewer_video_slot()) viewer_video_slot()->scrubbing = scrub.pressed;
        }
        double to = std::clamp(static_cast<double>((pointer.pos.x - x0) / (x1 - x0)), 0.0, 1.0);
        viewer_video_seek(shown.duration * to);
      } else if (!scrub.pressed) {
        std::lock_guard lock(viewer_video_mutex());
        if (viewer_video_slot() && viewer_video_slot()->scrubbing) viewer_video_slot()->scrubbing = false;
      }
    }
  }

  if (shown.playing) ctx.repaint_after(0.25);
  return step;
}

}  // namespace fotarium::app::ui
