// The viewer's own player on files that ffmpeg writes: which files it plays, the render
// size and the time label, the swipe rule, opening off the window's thread, play, pause,
// seek and skip as the keys and the strip call them, and the automation command.
#include "app/ui/video_preview/viewer_video.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

#include "app/automation/video_preview_commands.h"
#include "app/state/tests/state_fixtures.h"
#include "media/tests/video_fixtures.h"

namespace fotarium::app::ui {
namespace {

using namespace std::chrono_literals;
using testing::fake_uploader;

core::MediaFile file_of(core::MediaKind kind, std::string extension) {
  core::MediaFile file;
  file.kind = kind;
  file.extension = std::move(extension);
  return file;
}

TEST(ViewerCanPlay, VideosOfTheThreeContainersOnly) {
  struct Case {
    core::MediaKind kind;
    const char* extension;
    bool plays;
  };
  const Case cases[] = {
      {core::MediaKind::Video, ".mp4", true},   {core::MediaKind::Video, ".MOV", true},
      {core::MediaKind::Video, ".m4v", true},   {core::MediaKind::Video, "..Mp4", true},
      {core::MediaKind::Video, "mov", true},    {core::MediaKind::Video, ".avi", false},
      {core::MediaKind::Video, ".mkv", false},  {core::MediaKind::Video, "", false},
      {core::MediaKind::Video, ".mp4x", false}, {core::MediaKind::Image, ".mp4", false},
      {core::MediaKind::Audio, ".m4v", false},  {core::MediaKind::Other, ".mov", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewer_can_play(file_of(c.kind, c.extension)), c.plays)
        << core::to_string(c.kind) << " " << c.extension;
  }
}

TEST(VideoOutputSize, WithinFullHdEvenSidedNeverEnlarged) {
  struct Case {
    std::uint32_t w, h, out_w, out_h;
  };
  const Case cases[] = {
      {3840, 2160, 1920, 1080}, {1080, 1920, 1080, 1920}, {2160, 3840, 1080, 1920}, {5, 3, 4, 2},
      {1, 1, 2, 2},             {0, 0, 2, 2},             {8, 64, 8, 64},           {4000, 3000, 1440, 1080},
      {1921, 1081, 1918, 1080}, {640, 480, 640, 480},     {7, 1000, 6, 1000},
  };
  for (const Case& c : cases) {
    auto [w, h] = video_output_size(c.w, c.h);
    EXPECT_EQ(w, c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.out_h) << c.w << "x" << c.h;
  }
}

TEST(VideoTimeText, MinutesBelowAnHourThenHours) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0:00"},       {9.99, "0:09"},        {61, "1:01"},
      {3599, "59:59"},   {3599.9, "59:59"},     {3600, "1:00:00"},
      {36061, "10:01:01"}, {-4, "0:00"},        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
      {std::numeric_limits<double>::infinity(), "0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(video_time_text(c.seconds), c.text) << c.seconds;
}

TEST(VideoSwipe, LongMostlySidewaysMovesOnly) {
  struct Case {
    float dx, dy;
    int step;
  };
  const Case cases[] = {
      {-79, 0, 0}, {79, 0, 0}, {-80, 0, 1}, {80, 0, -1}, {-100, 70, 0}, {-100, 60, 1}, {100, -60, -1}, {0, 300, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(video_swipe_step(c.dx, c.dy), c.step) << c.dx << "," << c.dy;
}

// Opens the file through the slot as the view does each frame, until the probe has
// answered and the player (if any) has handed over a frame.
class ViewerVideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new core::TempFolder();
    media::make_with_ffmpeg("-f lavfi -i testsrc=size=160x90:rate=25:duration=3 -f lavfi -i "
                            "sine=frequency=440:duration=3 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest",
                            *folder_ / "clip.mp4");
    media::make_with_ffmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a aac", *folder_ / "sound.m4a");
  }
  static void TearDownTestSuite() { delete folder_; }
  void TearDown() override {
    viewer_video_stop();
    viewer_video_use_prober({});
    EXPECT_TRUE(video::player_threads_wait(5000ms));
  }

  static std::string path(const char* name) { return (*folder_ / name).string(); }

  // Frames of the view's work until `done` holds (under the slot's lock).
  bool frames_until(const std::string& file, const std::function<bool(ViewerVideo&)>& done,
                    std::chrono::milliseconds limit = 10000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard lock(viewer_video_mutex());
        viewer_video_open_locked(file, {});
        ViewerVideo& video = *viewer_video_slot();
        viewer_video_upload_locked(video, upload_);
        if (done(video)) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  std::optional<std::string> report() {
    auto line = video_preview_report();
    if (!line) return std::nullopt;
    return *line;
  }

  TextureUploader upload_ = fake_uploader();
  static inline core::TempFolder* folder_ = nullptr;
};

TEST_F(ViewerVideoTest, ProbesOnAWorkerShowingTheLoadingStateMeanwhile) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto window = std::this_thread::get_id();
  std::atomic<bool> on_window{false};
  viewer_video_use_prober([&, released](const std::string& file) {
    if (std::this_thread::get_id() == window) on_window = true;
    released.wait();
    return media::probe_video_guarded(file);
  });
  {
    std::lock_guard lock(viewer_video_mutex());
    viewer_video_open_locked(path("clip.mp4"), {});
    ViewerVideo& video = *viewer_video_slot();
    EXPECT_FALSE(video.player);
    EXPECT_FALSE(video.error);
    EXPECT_TRUE(video.probe);
  }
  release.set_value();
  ASSERT_TRUE(frames_until(path("clip.mp4"), [](ViewerVideo& v) { return v.player.has_value(); }));
  EXPECT_FALSE(on_window);
}

TEST_F(ViewerVideoTest, PlaysAtOnceAndUploadsEachNewFrameOnce) {
  std::vector<std::uint64_t> seen;
  ASSERT_TRUE(frames_until(path("clip.mp4"), [&](ViewerVideo& v) {
    if (seen.empty() || seen.back() != v.last_frame) seen.push_back(v.last_frame);
    return v.last_frame >= 8;
  }));
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  std::lock_guard lock(viewer_video_mutex());
  ViewerVideo& video = *viewer_video_slot();
  EXPECT_TRUE(video.player->shared->playing.load());
  EXPECT_NEAR(video.duration, 3.0, 0.1);
  EXPECT_FLOAT_EQ(video.aspect, 160.0f / 90.0f);
  EXPECT_EQ(video.texture_width, 160u);
  EXPECT_EQ(video.texture_height, 90u);
}

TEST_F(ViewerVideoTest, FilesThatCannotPlayShowWhy) {
  struct Case {
    const char* file;
    std::string error;
  };
  const Case cases[] = {
      {"missing.mp4", "It can’t be played here (This file can’t be found.). Open it in the default player."},
      {"sound.m4a", "This file has no picture to play."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(frames_until(path(c.file), [](ViewerVideo& v) { return !v.probe; }));
    {
      std::lock_guard lock(viewer_video_mutex());
      ViewerVideo& video = *viewer_video_slot();
      EXPECT_EQ(video.error, c.error);
      EXPECT_FALSE(video.player);
    }
    EXPECT_EQ(report(), "automation: video-preview playing=false at=0.00 duration=0.00 frames=0");
    // Nothing to play: toggling, seeking and skipping change nothing.
    viewer_video_toggle();
    viewer_video_skip(2);
    EXPECT_EQ(report(), "automation: video-preview playing=false at=0.00 duration=0.00 frames=0");
  }
}

TEST_F(ViewerVideoTest, ToggleSeekAndSkipMoveThePlayerAsTheKeysAsk) {
  ASSERT_TRUE(frames_until(path("clip.mp4"), [](ViewerVideo& v) { return v.last_frame >= 2; }));
  auto playing = [] {
    std::lock_guard lock(viewer_video_mutex());
    return viewer_video_slot()->player->shared->playing.load();
  };
  auto position = [] {
    std::lock_guard lock(viewer_video_mutex());
    return viewer_video_shown_position(*viewer_video_slot());
  };

  viewer_video_toggle();
  EXPECT_FALSE(playing());
  double paused_at = position();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(position(), paused_at);

  struct Seek {
    double to;
    double lands;
  };
  for (Seek s : {Seek{-3, 0}, Seek{99, 3}, Seek{1.25, 1.25}}) {
    viewer_video_seek(s.to);
    EXPECT_NEAR(position(), s.lands, 0.1) << s.to;
    EXPECT_FALSE(playing());
  }
  viewer_video_skip(-5);
  EXPECT_NEAR(position(), 0, 1e-9);
  viewer_video_skip(1.5);
  EXPECT_NEAR(position(), 1.5, 1e-9);

  // Seeking while playing keeps it playing, from the new place on.
  viewer_video_toggle();
  EXPECT_TRUE(playing());
  viewer_video_seek(2.0);
  EXPECT_TRUE(playing());
  ASSERT_TRUE(frames_until(path("clip.mp4"), [](ViewerVideo& v) {
    double at = v.player->shared->position.load();
    return at >= 2.0 && at < 2.9;
  }));

  // Play close to the end starts over; a little further from it resumes there.
  viewer_video_toggle();
  double duration = 0;
  {
    std::lock_guard lock(viewer_video_mutex());
    duration = viewer_video_slot()->duration;
  }
  for (auto [before_end, starts] : {std::pair{0.03, 0.0}, std::pair{0.06, duration - 0.06}}) {
    viewer_video_seek(duration - before_end);
    if (playing()) viewer_video_toggle();
    viewer_video_toggle();
    EXPECT_TRUE(playing());
    std::lock_guard lock(viewer_video_mutex());
    EXPECT_NEAR(viewer_video_slot()->position, starts, 1e-9) << before_end;
    EXPECT_NEAR(viewer_video_slot()->player->shared->position.load(), starts, 0.05) << before_end;
  }
}

TEST_F(ViewerVideoTest, AnotherPathReplacesThePlayerAndPathsDifferingInCaseAreTwoFiles) {
  std::filesystem::copy_file(*folder_ / "clip.mp4", *folder_ / "CLIP.mp4", std::filesystem::copy_options::skip_existing);
  ASSERT_TRUE(frames_until(path("clip.mp4"), [](ViewerVideo& v) { return v.last_frame >= 2; }));
  viewer_video_seek(1.0);
  viewer_video_toggle_muted();
  std::shared_ptr<video::PlayerShared> first;
  {
    std::lock_guard lock(viewer_video_mutex());
    first = viewer_video_slot()->player->shared;
    EXPECT_TRUE(first->muted.load());
  }
  // The same path on later frames keeps everything as it was.
  ASSERT_TRUE(frames_until(path("clip.mp4"), [&](ViewerVideo& v) { return v.player->shared == first && v.muted; }));

  ASSERT_TRUE(frames_until(path("CLIP.mp4"), [](ViewerVideo& v) { return v.player.has_value(); }));
  std::lock_guard lock(viewer_video_mutex());
  ViewerVideo& video = *viewer_video_slot();
  EXPECT_EQ(video.path, path("CLIP.mp4"));
  EXPECT_NE(video.player->shared, first);
  EXPECT_FALSE(video.muted);
  EXPECT_FALSE(first->playing.load());
}

TEST_F(ViewerVideoTest, StopEmptiesTheSlotAndEndsThePlayerThread) {
  ASSERT_TRUE(frames_until(path("clip.mp4"), [](ViewerVideo& v) { return v.last_frame >= 1; }));
  viewer_video_stop();
  {
    std::lock_guard lock(viewer_video_mutex());
    EXPECT_FALSE(viewer_video_slot());
  }
  EXPECT_EQ(video_preview_report().error(), "no video is playing in the viewer");
  auto end = std::chrono::steady_clock::now() + 2s;
  while (testing::thread_names().count("editor-player") != 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(testing::thread_names().count("editor-player"), 0u);

  // A busy lock leaves the player alone instead of waiting.
  ASSERT_TRUE(frames_until(path("clip.mp4"), [](ViewerVideo& v) { return v.player.has_value(); }));
  {
    std::lock_guard lock(viewer_video_mutex());
    std::thread([] { viewer_video_stop(); }).join();
    EXPECT_TRUE(viewer_video_slot());
  }
}

TEST_F(ViewerVideoTest, AutomationCommandWordsAndFailures) {
  AutomationRunner runner;
  AppState state;
  auto run = [&](std::string_view argument) { return video_preview_command(runner, state, argument); };
  EXPECT_EQ(run("print").error(), "no video is playing in the viewer");
  ASSERT_TRUE(frames_until(path("clip.mp4"), [](ViewerVideo& v) { return v.last_frame >= 1; }));
  struct Case {
    const char* argument;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"seek", "a number of seconds"},
      {"seek x", "a number of seconds"},
      {"skip 1s", "a number of seconds"},
      {"stop", "video-preview print|toggle|seek <s>|skip <s>"},
      {"", "video-preview print|toggle|seek <s>|skip <s>"},
      {"Print", "video-preview print|toggle|seek <s>|skip <s>"},
      {"toggle", std::nullopt},
      {"seek 1.5 and more", std::nullopt},
      {"skip -0.5", std::nullopt},
  };
  for (const Case& c : cases) {
    AutomationOutcome outcome = run(c.argument);
    if (c.error) {
      EXPECT_EQ(outcome.error(), *c.error) << c.argument;
    } else {
      EXPECT_TRUE(outcome.has_value()) << c.argument;
    }
  }
  // Paused by the toggle, at 1.5 less 0.5; the frame count is that of the uploads.
  auto line = report();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->starts_with("automation: video-preview playing=false at=1.00 duration=3.0")) << *line;
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(run("print").has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), *line + "\n");
}

}  // namespace
}  // namespace fotarium::app::ui
