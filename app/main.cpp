// Velporas Fotarium's program: opens the main window and runs its frames until it closes.
#include <cstdio>

#include "app/main_window.h"

int main() {
  using namespace fotarium::app;
  WindowOptions options;
  auto window = Window::open(options);
  if (!window) {
    std::fprintf(stderr, "Velporas Fotarium couldn’t start: %s\n", window.error().c_str());
    return 1;
  }
  run_main_window(**window);
  return 0;
}
