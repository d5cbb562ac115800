#include "app/ui/preview/viewer_frame.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "app/ui/preview/tests/viewer_fixture.h"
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

}  // namespace
}  // namespace fotarium::app::ui
