// The real window for the display tests: opened at a chosen size and FOTARIUM_SCALE, with both
// palettes built.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/ui/theme.h"
#include "app/window.h"

namespace fotarium::app::testing {

inline std::unique_ptr<Window> open_test_window(int width, int height, const char* fotarium_scale) {
  setenv("FOTARIUM_SCALE", fotarium_scale, 1);
  // SDL falls back to its offscreen driver when the X server does not take a connection at
  // once (seen on a loaded machine): the window then draws but has no X11 window to ask.
  // Only X11 is accepted here, and a refused connection is tried again.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  WindowOptions options;
  options.width = width;
  options.height = height;
  auto opened = Window::open(options);
  for (int attempt = 1; !opened && attempt < 5; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250 * attempt));
    opened = Window::open(options);
  }
  if (!opened) {
    ADD_FAILURE() << opened.error();
    return nullptr;
  }
  ui::build_palette((*opened)->context(), false);
  ui::build_palette((*opened)->context(), true);
  return std::move(*opened);
}

}  // namespace fotarium::app::testing
