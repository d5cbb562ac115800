// The real window for the display tests: opened at a chosen size and FOTARIUM_SCALE, with both
// palettes built.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <cstdlib>
#include <memory>
#include <thread>

#include <stb/stb_image_write.h>

#include "app/tests/screen_colors.h"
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

// Writes a screenshot to the test artifacts (FOTARIUM_TEST_ARTIFACTS) as `file`, a PNG;
// whether it was written.
inline bool save_test_artifact(const Screenshot& shot, const std::string& file) {
  std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
  std::string path = std::string(FOTARIUM_TEST_ARTIFACTS) + "/" + file;
  return stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4) != 0;
}

// The colour of the screenshot at a point of the window (`scale` pixels per point).
inline Rgb pixel_at_point(const Screenshot& shot, float scale, ui::kit::Vec2 p) {
  const std::uint8_t* px = shot.rgba.data() +
      (static_cast<std::size_t>(p.y * scale) * shot.width + static_cast<std::size_t>(p.x * scale)) * 4;
  return Rgb{px[0], px[1], px[2]};
}

}  // namespace fotarium::app::testing
