// The viewer's video view on the real window: a video that ffmpeg wrote, paused with its
// play overlay and the control strip (time, scrub bar, sound switched off), and a file
// that can't play with its message, at 1x and 2x, saved to build/test-artifacts/.
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <thread>

#include "app/gl_texture.h"
#include "app/state/app_state.h"
#include "app/tests/display_window.h"
#include "app/ui/video_preview/video_view.h"
#include "app/ui/video_preview/viewer_video.h"
#include "app/window.h"
#include "media/tests/video_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

// The colour of the physical pixel at a point.
std::array<int, 3> colour_at(const Screenshot& shot, Vec2 point, float scale) {
  int x = static_cast<int>(point.x * scale);
  int y = static_cast<int>(point.y * scale);
  const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
  return {p[0], p[1], p[2]};
}

class VideoViewOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoViewOnScreen, PausedWithTheStripAndAFileThatCannotPlay) {
  core::TempFolder folder;
  auto clip = folder / "harbour.mp4";
  ASSERT_TRUE(media::make_with_ffmpeg("-f lavfi -i testsrc=size=320x180:rate=25:duration=75 -c:v libx264 "
                                      "-pix_fmt yuv420p -g 25 -preset ultrafast",
                                      clip));
  std::unique_ptr<Window> window = testing::open_test_window(960, 600, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale_text = GetParam();
  window->context().use_dark(true);
  AppState state;
  state.thumbnails.upload = gl_texture_uploader();
  const Rect player(0, 0, 960, 600);
  std::string path = clip.string();
  auto draw = [&](ui::kit::Context& ctx) {
    ctx.area("video", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
      ui.painter().rect_filled(ctx.screen_rect(), 0, ui::kit::rgba(0, 0, 0, 255));
      ui::viewer_video_show(ui, state, path, player);
    });
  };
  auto away = [](ImGuiIO& io) { io.MousePos = Vec2(-FLT_MAX, -FLT_MAX); };
  auto frames_until = [&](const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      window->frame(draw, false, away);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  auto uploaded = [] {
    std::lock_guard lock(ui::viewer_video_mutex());
    return ui::viewer_video_slot() ? ui::viewer_video_slot()->last_frame : 0;
  };

  ASSERT_TRUE(frames_until([&] { return uploaded() >= 3; }));
  // Paused at 1:02 of 1:15 with the sound off: the overlay, the label and the bar show it.
  ui::viewer_video_toggle();
  ui::viewer_video_seek(62.4);
  ui::viewer_video_toggle_muted();
  std::uint64_t before = uploaded();
  ASSERT_TRUE(frames_until([&] { return uploaded() > before; }));
  for (int i = 0; i < 3; ++i) window->frame(draw, false, away);
  window->capture_next_frame();
  window->frame(draw, false, away);
  Screenshot paused = window->last_frame_pixels();
  const float scale = window->context().pixels_per_point();
  ASSERT_GT(paused.width, 0);
  EXPECT_TRUE(testing::save_test_artifact(paused, "video-preview-paused-" + scale_text + "x.png"));

  // The picture area (960 × 548) inset by 16 (928 × 516) holds 16:9 at its full height.
  Rect fitted = ui::video_fitted_rect(ui::video_picture_area(player), 320.0f / 180.0f);
  EXPECT_NEAR(fitted.GetWidth(), 516 * 16.0 / 9.0, 0.01);
  EXPECT_NEAR(fitted.GetHeight(), 516, 0.01);
  EXPECT_NEAR(fitted.GetCenter().x, 480, 0.01);
  EXPECT_NEAR(fitted.GetCenter().y, 274, 0.01);
  // The overlay's triangle is white at the picture's centre; the played part of the bar
  // is blue a little left of its end, and the track is grey far right of it.
  auto centre = colour_at(paused, Vec2(fitted.GetCenter().x + 4, fitted.GetCenter().y), scale);
  EXPECT_GT(centre[0], 230);
  EXPECT_GT(centre[2], 230);
  const float c = 600 - 26;
  float label_w = ui::kit::text_size(window->context().fonts(), ui::kit::FontFamily::text, 13, "1:02 / 1:15").x;
  float x0 = 74 + label_w + 16;
  float x1 = 960 - 64 - 12;
  float played = x0 + (62.4f / 75.0f) * (x1 - x0);
  auto bar = colour_at(paused, Vec2(played - 20, c), scale);
  EXPECT_EQ(bar, (std::array<int, 3>{61, 155, 255}));
  auto track = colour_at(paused, Vec2(x1 - 4, c), scale);
  EXPECT_LT(track[2], 100);
  EXPECT_GT(track[2], 20);

  // A file that can't be read: its message and an empty strip.
  path = (folder / "missing.mp4").string();
  ASSERT_TRUE(frames_until([] {
    std::lock_guard lock(ui::viewer_video_mutex());
    return ui::viewer_video_slot() && ui::viewer_video_slot()->error.has_value();
  }));
  window->capture_next_frame();
  window->frame(draw, false, away);
  EXPECT_TRUE(testing::save_test_artifact(window->last_frame_pixels(), "video-preview-error-" + scale_text + "x.png"));
  ui::viewer_video_stop();
  EXPECT_TRUE(video::player_threads_wait(std::chrono::seconds(5)));
}

INSTANTIATE_TEST_SUITE_P(Scales, VideoViewOnScreen, ::testing::Values("1", "2"));

}  // namespace
}  // namespace fotarium::app
