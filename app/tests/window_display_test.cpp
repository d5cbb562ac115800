#include <gtest/gtest.h>

#include "app/ui/theme.h"
#include "app/ui/widgets/icons.h"
#include "app/window.h"

namespace fotarium::app {
namespace {

TEST(MainWindow, OpensWithAnOpenGlContextAndDrawsAFrame) {
  WindowOptions options;
  auto glyphs = ui::icon_glyphs();
  options.icon_code_points.assign(glyphs.begin(), glyphs.end());
  auto window = Window::open(options);
  ASSERT_TRUE(window.has_value()) << window.error();
  ui::build_palette((*window)->context(), false);
  ui::build_palette((*window)->context(), true);
  (*window)->capture_next_frame();
  (*window)->frame([](ui::kit::Context&) {});
  const Screenshot& shot = (*window)->last_frame_pixels();
  EXPECT_GE(shot.width, 900);
  EXPECT_GE(shot.height, 560);
}

}  // namespace
}  // namespace fotarium::app
