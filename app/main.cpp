// Velporas Fotarium's program: opens the main window and runs its frames until it closes.
#include <cstdio>

#include "app/main_window.h"
#include "app/ui/widgets/icons.h"

int main() {
  using namespace fotarium::app;
  WindowOptions options;
  auto glyphs = ui::icon_glyphs();
  options.icon_code_points.assign(glyphs.begin(), glyphs.end());
  auto window = Window::open(options);
  if (!window) {
    std::fprintf(stderr, "Velporas Fotarium couldn’t start: %s\n", window.error().c_str());
    return 1;
  }
  run_main_window(**window);
  return 0;
}
