#include "app/ui/video_preview/viewer_video.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "core/video/uuid.h"
#include "platform/named_thread.h"
#include "video/mix.h"
#include "video/render.h"

namespace fotarium::app::ui {

namespace {

constexpr const char* kPreviewAsset = "preview";

std::mutex& prober_mutex() {
  static std::mutex mutex;
  return mutex;
}

ViewerVideoProber& prober_slot() {
  static ViewerVideoProber prober;
  return prober;
}

ViewerVideoProber current_prober() {
  std::lock_guard lock(prober_mutex());
  if (prober_slot()) return prober_slot();
  return [](const std::string& path) { return media::probe_video_guarded(path); };
}

// Asks the worker for the file's facts; the answer lands in the returned slot and wakes
// the window. The worker is not waited for: a file that never answers keeps only it.
std::shared_ptr<ViewerVideoProbe> start_probe(const std::string& path, const Repaint& repaint) {
  auto probe = std::make_shared<ViewerVideoProbe>();
  try {
    platform::start_named_thread("video-probe", [probe, path, repaint, prober = current_prober()] {
      auto result = prober(path);
      {
        std::lock_guard lock(probe->mutex);
        probe->result = std::move(result);
      }
      request_repaint(repaint);
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(probe->mutex);
    probe->result = std::unexpected(std::string("This file can’t be read as a video."));
  }
  return probe;
}

void pause_player(ViewerVideo& video) {
  if (video.player) video::player_set_playing(*video.player, false);
}

// The probe has answered: start the player on a one-clip edit of the file, or keep the
// reason it can't play.
void finish_opening(ViewerVideo& video, const std::expected<media::VideoInfo, std::string>& probed,
                    const Repaint& repaint) {
  if (!probed) {
    video.error = fmt::format("It can’t be played here ({}). Open it in the default player.", probed.error());
    return;
  }
  const media::VideoInfo& info = *probed;
  if (info.width == 0 || !(info.duration > 0.01)) {
    video.error = "This file has no picture to play.";
    return;
  }
  double fps = info.fps > 1 ? info.fps : 30.0;
  video.player = video::player_start(fps, repaint);

  std::uint32_t w = std::max<std::uint32_t>(info.width, 2);
  std::uint32_t h = std::max<std::uint32_t>(info.height, 2);
  std::map<std::string, video::RenderAsset> sources = {
      {kPreviewAsset, video::RenderAsset{video.path, false, fps, w, h, info.rotation}}};
  core::video::Clip clip;
  clip.id = core::video::new_uuid();
  clip.asset_id = kPreviewAsset;
  clip.in_ = 0;
  clip.out = info.duration;
  auto [out_w, out_h] = video_output_size(w, h);
  video::RenderTimeline timeline = video::render_timeline_new({clip}, {}, std::move(sources), out_w, out_h);
  if (info.has_audio) {
    std::map<std::string, std::string> paths = {{kPreviewAsset, video.path}};
    timeline.mix = std::make_shared<const video::MixPlan>(video::mix_plan_new(timeline.clips, {}, paths, {}));
  }
  video.player->send(video::TimelineCommand{std::make_shared<const video::RenderTimeline>(std::move(timeline))});
  video::player_seek(*video.player, 0);
  video::player_set_playing(*video.player, true);

  video.duration = info.duration;
  video.position = 0;
  video.aspect = static_cast<float>(std::max<std::uint32_t>(info.width, 1)) /
                 static_cast<float>(std::max<std::uint32_t>(info.height, 1));
}

double current_position_locked(const ViewerVideo& video) { return viewer_video_shown_position(video); }

}  // namespace

void viewer_video_use_prober(ViewerVideoProber prober) {
  std::lock_guard lock(prober_mutex());
  prober_slot() = std::move(prober);
}

std::mutex& viewer_video_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<ViewerVideo>& viewer_video_slot() {
  // Never destroyed: a video still open when the process ends would otherwise free its
  // texture after the window's context is gone.
  static auto* slot = new std::optional<ViewerVideo>();
  return *slot;
}

bool viewer_can_play(const core::MediaFile& file) {
  if (file.kind != core::MediaKind::Video) return false;
  std::string extension = file.extension;
  extension.erase(0, extension.find_first_not_of('.') == std::string::npos ? extension.size()
                                                                            : extension.find_first_not_of('.'));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == "mp4" || extension == "mov" || extension == "m4v";
}

void viewer_video_open_locked(const std::string& path, const Repaint& repaint) {
  std::optional<ViewerVideo>& slot = viewer_video_slot();
  // Paths are bytes here: two names that differ only in case are two files.
  if (!slot || slot->path != path) {
    if (slot) {
      pause_player(*slot);
      slot.reset();
    }
    ViewerVideo video;
    video.path = path;
    video.probe = start_probe(path, repaint);
    slot = std::move(video);
  }
  ViewerVideo& video = *slot;
  if (!video.probe) return;
  std::optional<std::expected<media::VideoInfo, std::string>> answer;
  {
    std::lock_guard lock(video.probe->mutex);
    answer = std::move(video.probe->result);
  }
  if (!answer) return;
  video.probe.reset();
  finish_opening(video, *answer, repaint);
}

void viewer_video_upload_locked(ViewerVideo& video, const TextureUploader& upload) {
  if (!video.player) return;
  ColorImage image;
  {
    std::lock_guard frame_lock(video.player->shared->shown_mutex);
    const video::ShownFrame& shown = video.player->shared->shown;
    if (shown.serial == video.last_frame || shown.frame.width == 0) return;
    image.width = shown.frame.width;
    image.height = shown.frame.height;
    image.pixels = shown.frame.pixels;
    video.last_frame = shown.serial;
  }
  bool same_size = video.texture && video.texture_width == image.width && video.texture_height == image.height;
  if (same_size && video.texture->replace(image)) return;
  if (!upload) return;
  video.texture = upload(viewer_video_texture_name, image);
  video.texture_width = image.width;
  video.texture_height = image.height;
}

double viewer_video_shown_position(const ViewerVideo& video) {
  if (video.player && video.player->shared->playing.load() && !video.scrubbing) {
    double shared = video.player->shared->position.load();
    if (std::isnan(video.duration)) return shared;
    return std::min(shared, video.duration);
  }
  return video.position;
}

void viewer_video_toggle() {
  std::lock_guard lock(viewer_video_mutex());
  std::optional<ViewerVideo>& slot = viewer_video_slot();
  if (!slot || !slot->player) return;
  ViewerVideo& video = *slot;
  video::PlayerShared& shared = *video.player->shared;
  double current = current_position_locked(video);
  if (shared.playing.load()) {
    video::player_set_playing(*video.player, false);
    video.position = std::min(shared.position.load(), video.duration);
    return;
  }
  double start = current >= video.duration - 0.05 ? 0.0 : current;
  video.position = start;
  video::player_seek(*video.player, start);
  video::player_set_playing(*video.player, true);
}

void viewer_video_seek(double seconds) {
  std::lock_guard lock(viewer_video_mutex());
  std::optional<ViewerVideo>& slot = viewer_video_slot();
  if (!slot) return;
  ViewerVideo& video = *slot;
  double t = std::isnan(seconds) ? 0.0 : seconds;
  double p = std::min(std::max(video.duration, 0.0), std::max(t, 0.0));
  video.position = p;
  if (!video.player) return;
  bool was_playing = video.player->shared->playing.load();
  video::player_set_playing(*video.player, false);
  video::player_seek(*video.player, p);
  if (was_playing) video::player_set_playing(*video.player, true);
}

void viewer_video_skip(double seconds) {
  std::optional<double> from;
  {
    std::lock_guard lock(viewer_video_mutex());
    if (viewer_video_slot()) from = current_position_locked(*viewer_video_slot());
  }
  if (from) viewer_video_seek(*from + seconds);
}

void viewer_video_stop() {
  std::unique_lock lock(viewer_video_mutex(), std::try_to_lock);
  if (!lock.owns_lock()) return;
  std::optional<ViewerVideo> taken = std::move(viewer_video_slot());
  viewer_video_slot().reset();
  lock.unlock();
  if (taken) pause_player(*taken);
}

void viewer_video_toggle_muted() {
  std::lock_guard lock(viewer_video_mutex());
  std::optional<ViewerVideo>& slot = viewer_video_slot();
  if (!slot) return;
  slot->muted = !slot->muted;
  if (slot->player) slot->player->shared->muted.store(slot->muted);
}

std::pair<std::uint32_t, std::uint32_t> video_output_size(std::uint32_t width, std::uint32_t height) {
  double w = std::max<std::uint32_t>(width, 2);
  double h = std::max<std::uint32_t>(height, 2);
  double limit_w = w >= h ? 1920 : 1080;
  double limit_h = w >= h ? 1080 : 1920;
  double scale = std::min({limit_w / w, limit_h / h, 1.0});
  auto side = [scale](double length) {
    auto n = static_cast<std::uint32_t>(length * scale);
    n -= n % 2;
    return n < 3 ? 2u : n;
  };
  return {side(w), side(h)};
}

std::string video_time_text(double seconds) {
  double floored = std::floor(seconds);
  std::uint64_t s = std::isfinite(floored) && floored > 0 ? static_cast<std::uint64_t>(floored) : 0;
  if (s < 3600) return fmt::format("{}:{:02}", s / 60, s % 60);
  return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

int video_swipe_step(float dx, float dy) {
  if (std::abs(dx) < 80 || !(std::abs(dy) * 1.5f < std::abs(dx))) return 0;
  return dx < 0 ? 1 : -1;
}

}  // namespace fotarium::app::ui
