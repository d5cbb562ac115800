#include "app/main_window.h"

#include <cstdlib>
#include <string>

#include "app/ui/theme.h"

namespace fotarium::app {

void run_main_window(Window& window, const std::function<bool()>& may_close) {
  auto& ctx = window.context();
  ui::build_palette(ctx, false);
  ui::build_palette(ctx, true);
  ctx.use_dark(false);
  ui::ThemeStep theme;
  theme.on_title_bar([&](bool dark) { window.set_dark_title_bar(dark); });
  window.run([&](ui::kit::Context& c) {
    // No setting store exists yet: the system's look is followed.
    theme.update(c, window.desktop_dark().value_or(false), std::string("system"), std::getenv("FOTARIUM_APPEARANCE"));
    // The screen's areas are drawn by the root frame; until it exists the window shows its
    // background.
    c.area("root", ui::kit::Layer::background, c.screen_rect(), [](ui::kit::Ui&) {});
  }, may_close);
}

}  // namespace fotarium::app
