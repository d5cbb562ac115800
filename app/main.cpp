// Velporas Fotarium's program: opens the main window and runs its frames until it closes.
#include <cstdio>
#include <cstdlib>

#include "app/ui/theme.h"
#include "app/window.h"

int main() {
  using namespace fotarium::app;
  WindowOptions options;
  auto window = Window::open(options);
  if (!window) {
    std::fprintf(stderr, "Velporas Fotarium couldn’t start: %s\n", window.error().c_str());
    return 1;
  }
  auto& ctx = (*window)->context();
  ui::build_palette(ctx, false);
  ui::build_palette(ctx, true);
  ctx.use_dark(false);
  ui::ThemeStep theme;
  theme.on_title_bar([&](bool dark) { (*window)->set_dark_title_bar(dark); });
  (*window)->run([&](ui::kit::Context& c) {
    // No setting store exists yet: the system's look is followed.
    theme.update(c, c.time(), std::string("system"), std::getenv("FOTARIUM_APPEARANCE"));
    // The screen's areas are drawn by the root frame; until it exists the window shows its
    // background, repainted whenever the system look may have changed.
    c.area("root", ui::kit::Layer::background, c.screen_rect(), [](ui::kit::Ui&) {});
    c.repaint_after(2.0);
  });
  return 0;
}
