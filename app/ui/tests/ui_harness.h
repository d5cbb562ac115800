// A window-less toolkit context for tests: Dear ImGui with the program's fonts and palettes,
// frames driven by hand with a chosen pointer and key events.
#pragma once

#include <functional>
#include <vector>

#include <SDL_keycode.h>

#include "app/ui/kit/context.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/icons.h"

namespace fotarium::app::ui::testing {

class UiHarness {
 public:
  explicit UiHarness(bool dark = false, kit::Vec2 screen = {1280, 800}) {
    imgui_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = screen;
    auto files = kit::find_font_files();
    if (files) ctx.fonts().load(*files);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    build_palette(ctx, false);
    build_palette(ctx, true);
    ctx.use_dark(dark);
  }
  ~UiHarness() { ImGui::DestroyContext(imgui_); }
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  // One frame whose body draws into a full-screen area of the background layer.
  void frame(const std::function<void(kit::Ui&)>& body, std::vector<kit::KeyEvent> keys = {}) {
    raw_frame([&](kit::Context& c) { c.area("test", kit::Layer::background, c.screen_rect(), body); }, std::move(keys));
  }
  void raw_frame(const std::function<void(kit::Context&)>& body, std::vector<kit::KeyEvent> keys = {}) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    io.MousePos = pointer.known ? pointer.pos : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = pointer.down[0];
    ImGui::NewFrame();
    ctx.input().events = std::move(keys);
    ctx.input().wheel = std::move(wheel);
    wheel.clear();
    ctx.begin_frame(time, pointer, true);
    body(ctx);
    ctx.end_frame();
    ImGui::Render();
    ctx.input().clear();
    time += 1.0 / 60;
    pointer.went_down[0] = pointer.went_up[0] = false;
  }
  void move_to(kit::Vec2 p) {
    pointer.known = true;
    pointer.pos = p;
  }
  void press() { pointer.down[0] = pointer.went_down[0] = true; }
  void release() {
    pointer.down[0] = false;
    pointer.went_up[0] = true;
  }
  // A primary click at `at` over three frames of `body`: the move, the press, the release.
  void click(kit::Vec2 at, const std::function<void(kit::Ui&)>& body) {
    move_to(at);
    frame(body);
    press();
    frame(body);
    release();
    frame(body);
  }

  static kit::KeyEvent key(kit::Key k, bool ctrl = false, bool shift = false, bool alt = false, bool pressed = true) {
    kit::KeyEvent e;
    e.key = k;
    e.pressed = pressed;
    e.modifiers = {alt, ctrl, shift, ctrl};
    return e;
  }

  kit::Context ctx;
  kit::PointerState pointer;
  std::vector<kit::WheelEvent> wheel;  // for the next frame
  double time = 0;

 private:
  ImGuiContext* imgui_ = nullptr;
};

}  // namespace fotarium::app::ui::testing
