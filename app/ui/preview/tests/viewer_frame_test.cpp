#include "app/ui/preview/viewer_frame.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/ui/preview/tests/viewer_fixture.h"
#include "app/ui/preview/viewer_pane.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

using testing::ViewerFixture;
using Harness = ui::testing::UiHarness;

void run(Harness& h, ViewerFixture& f, std::vector<kit::KeyEvent> keys, float info_width = 300) {
  h.raw_frame([&](kit::Context& ctx) {
    if (!f.state.viewer_file) return;
    Rect rect = ctx.screen_rect();
    rect.Max.x -= info_width;
    viewer_frame(ctx, f.state, f.host, *f.state.viewer_file, rect, keys, false);
  });
}

TEST(ViewerFrame, KeysRunInOrderAndStopOnceTheViewerCloses) {
  ViewerFixture f({"a.jpg", "b.jpg", "c.jpg"});
  Harness h(true, {1200, 800});
  f.open("a.jpg");
  run(h, f, {Harness::key(SDLK_RIGHT), Harness::key(SDLK_SPACE), Harness::key(SDLK_RIGHT)});
  EXPECT_FALSE(f.state.viewer_file);
  EXPECT_EQ(f.state.focused_file, f.id("b.jpg")) << "the press after the close was not run";
}

TEST(ViewerFrame, EachKeySeesTheFileTheLastOneLeftOpen) {
  ViewerFixture f({"a.jpg", "b.jpg", "c.jpg"});
  f.state.settings.cull.auto_advance = false;
  Harness h(true, {1200, 800});
  f.open("a.jpg");
  run(h, f, {Harness::key(SDLK_RIGHT), Harness::key(SDLK_m), Harness::key(SDLK_RIGHT), Harness::key(SDLK_5)});
  EXPECT_EQ(f.open_name(), "c.jpg");
  EXPECT_FALSE(f.record("a.jpg").marked);
  EXPECT_TRUE(f.record("b.jpg").marked);
  EXPECT_EQ(f.record("c.jpg").rating, std::optional<std::uint8_t>(5));
  // The zoom of the file before does not follow it.
  EXPECT_EQ(find_viewer_cell(h.ctx)->viewer.file_id, f.id("c.jpg"));
  EXPECT_TRUE(find_viewer_cell(h.ctx)->viewer.zoom.fitted);
}

TEST(ViewerFrame, AViewerClosedElsewhereStopsItsPlayerAndSelectionOnce) {
  ViewerFixture f({"a.mp4", "b.jpg"});
  Harness h(true, {1200, 800});
  f.open("a.mp4");
  run(h, f, {});
  f.host.log.clear();
  viewer_closed_upkeep(h.ctx, f.state, f.host);
  EXPECT_TRUE(f.host.log.empty()) << "still open";
  close_viewer(f.state);  // Escape in the frame's shortcuts
  viewer_closed_upkeep(h.ctx, f.state, f.host);
  viewer_closed_upkeep(h.ctx, f.state, f.host);
  EXPECT_EQ(f.host.log, (std::vector<std::string>{"stop", "end selection"}));
}

TEST(ViewerFrame, AFileGoneFromTheProjectClosesTheViewer) {
  ViewerFixture f({"a.jpg", "b.jpg"});
  Harness h(true, {1200, 800});
  f.open("a.jpg");
  f.state.viewer_file = "no longer catalogued";
  run(h, f, {});
  EXPECT_FALSE(f.state.viewer_file);
}

TEST(ViewerFrame, ALargePhotoIsDecodedOffTheWindowThreadAtTheScreenSize) {
  ViewerFixture f({});
  f.state.thumbnails.upload = app::testing::fake_uploader();
  app::testing::make_jpeg(f.folder() / "large.jpg", 4000, 3000);
  app::testing::make_jpeg(f.folder() / "next.jpg", 3000, 2000);
  f.catalogue("large.jpg");
  f.catalogue("next.jpg");
  Harness h(true, {1200, 800});
  f.open("large.jpg");

  run(h, f, {}, 0);
  ViewerState& viewer = find_viewer_cell(h.ctx)->viewer;
  // The first frame asks and draws what it has: nothing of the photo yet, which a decode on
  // the window's thread would have had.
  EXPECT_EQ(viewer.loaded, viewer_loaded_nothing);
  EXPECT_EQ(viewer_subtitle(f.state, viewer, f.open_file(), viewer_file_list(f.state, f.id("large.jpg"))),
            "1 of 2   Loading…");

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (viewer.loaded == viewer_loaded_nothing && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run(h, f, {}, 0);
  }
  ASSERT_EQ(viewer.loaded, viewer_loaded_screen) << "fitted, the screen-sized picture is enough";
  EXPECT_EQ(app::testing::thread_names().count("photo-loader-0"), 1u);
  // 1200 points at one pixel per point: pictures of 1280 pixels on their long side.
  EXPECT_EQ(viewer.picture_size.x, 4000);
  EXPECT_EQ(viewer.picture_size.y, 3000);
  EXPECT_TRUE(viewer.stage_shown);
}

}  // namespace
}  // namespace fotarium::app::ui
