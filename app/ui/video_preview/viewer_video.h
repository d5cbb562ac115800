// The viewer's own video player: at most one per process, in one slot behind one lock, so
// that the viewer pane, its keys, its menus and the automation command reach the same
// player without passing it around. A file is probed on a worker (a slow or remote file
// never stalls the window); meanwhile the view reads "Loading the video…". Once probed, a
// one-clip edit of the file plays on the preview player's thread and the view uploads
// each new frame.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "app/state/repaint.h"
#include "app/state/thumbnails.h"
#include "core/catalogue/model.h"
#include "media/video_probe.h"
#include "video/player.h"

namespace fotarium::app::ui {

inline constexpr const char* viewer_video_texture_name = "viewer-video";

// The worker's answer for one file.
struct ViewerVideoProbe {
  std::mutex mutex;
  std::optional<std::expected<media::VideoInfo, std::string>> result;
};

struct ViewerVideo {
  std::string path;
  std::optional<video::PlayerHandle> player;
  TextureHandle texture;
  std::uint32_t texture_width = 0;
  std::uint32_t texture_height = 0;
  std::uint64_t last_frame = 0;
  std::optional<std::string> error;
  double duration = 0;
  double position = 0;
  float aspect = 16.0f / 9.0f;
  bool scrubbing = false;
  bool muted = false;
  // Set while the worker probes the file; cleared once its answer is taken.
  std::shared_ptr<ViewerVideoProbe> probe;
};

// How the worker learns a file's facts: the media layer's probe unless replaced (a test
// that holds a probe back to see the loading state). Empty restores the probe.
using ViewerVideoProber = std::function<std::expected<media::VideoInfo, std::string>(const std::string& path)>;
void viewer_video_use_prober(ViewerVideoProber prober);

// The slot and its lock. Lock order: this lock first, then the player's frame lock.
std::mutex& viewer_video_mutex();
std::optional<ViewerVideo>& viewer_video_slot();

// Whether this player plays the file: a video whose extension, leading dots removed and
// lower-cased, is mp4, mov or m4v.
bool viewer_can_play(const core::MediaFile& file);

// Opens `path` unless it is the open one (paths are compared exactly), and takes the
// worker's probe once it has answered: then the player starts, playing from 0. Call with
// the slot's lock held.
void viewer_video_open_locked(const std::string& path, const Repaint& repaint);

// Copies the player's latest frame into the texture when it is new; with the lock held.
void viewer_video_upload_locked(ViewerVideo& video, const TextureUploader& upload);

// What the view shows as the position: the player's while it plays and the scrub bar is
// not held (never past the end), else the view's own.
double viewer_video_shown_position(const ViewerVideo& video);

void viewer_video_toggle();
void viewer_video_seek(double seconds);
void viewer_video_skip(double seconds);
// Pauses and drops the player; does nothing when the slot's lock is busy (never waits).
void viewer_video_stop();
// Flips the sound choice of the open video and hands it to the player.
void viewer_video_toggle_muted();

// The render size of a picture: within 1920 × 1080 (1080 × 1920 upright), never
// enlarged, even sides of at least 2.
std::pair<std::uint32_t, std::uint32_t> video_output_size(std::uint32_t width, std::uint32_t height);
// "m:ss" below an hour, else "h:mm:ss"; what is not a positive finite number reads 0:00.
std::string video_time_text(double seconds);
// The step a swipe asks for: +1 (next) for a long move left, −1 for one right, else 0.
int video_swipe_step(float dx, float dy);

}  // namespace fotarium::app::ui
