// The real window for the display tests: opened at a chosen size and FOTARIUM_SCALE, with both
// palettes built.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/ui/theme.h"
#include "app/window.h"

namespace fotarium::app::testing {

inline std::unique_ptr<Window> open_test_window(int width, int height, const char* fotarium_scale) {
  setenv("FOTARIUM_SCALE", fotarium_scale, 1);
  WindowOptions options;
  options.width = width;
  options.height = height;
  auto opened = Window::open(options);
  if (!opened) {
    ADD_FAILURE() << opened.error();
    return nullptr;
  }
  ui::build_palette((*opened)->context(), false);
  ui::build_palette((*opened)->context(), true);
  return std::move(*opened);
}

}  // namespace fotarium::app::testing
