// The real window under a virtual X server: a sheet's and a menu's first shown frame already
// in place, wheel turns and dropped files reaching the kit, the scale following Xft.dpi and
// GDK_SCALE, and an idle window that sleeps.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <stb/stb_image_write.h>

#include "app/main_window.h"
#include "app/tests/display_window.h"
#include "app/ui/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/icons.h"
#include "app/ui/widgets/labels.h"
#include "app/ui/widgets/menus.h"
#include "app/window.h"
#include "app/x11_resources.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

std::unique_ptr<Window> open_window(const char* fotarium_scale) { return testing::open_test_window(900, 640, fotarium_scale); }

void save_png(const Screenshot& shot, const std::string& name) {
  std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
  std::string path = std::string(FOTARIUM_TEST_ARTIFACTS) + "/" + name;
  EXPECT_TRUE(stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4));
}

int run(const std::string& command) { return std::system(command.c_str()); }

// Buttons behind; a sheet with text in several scripts, a text field and a menu open in it,
// from the frame `open_sheet` turns true.
class FirstFrames : public ::testing::Test {
 protected:
  void draw(ui::kit::Context& ctx) {
    ctx.area("behind", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
      ui.painter().rect_filled(ctx.screen_rect(), 0, ui::theme_colors(ctx.dark()).background);
      for (const char* name : {"Import", "Export", "Share"}) ui::action_button(ui, ui::no_icon, name, ui::ButtonLook::secondary, true);
    });
    if (!open_sheet) return;
    ui::SheetParams spec{"rename", "Rename", "Give the file a new name.", 480, ui::kit::rgb(10, 100, 216), 560, 39};
    ui::show_sheet(ctx, spec, [&](Ui& body) {
      ui::sheet_message_body(body, "Names may hold any character but “/”.\nThe extension stays.", ui::theme_colors(ctx.dark()).text);
      ui::line_label(body, "Москва · 東京 · القاهرة · मुंबई · 👍🏽", 14, ui::theme_colors(ctx.dark()).text);
      ui::text_field(body, 41, name, 300, "Name", false);
      ui::kit::Response opener = ui::dropdown_button(body, ui::no_icon, "Case:", "Keep", false);
      if (open_menu) ctx.open_popup(menu);
      ctx.popup(menu, opener.rect, 200, [&](Ui& m) {
        ui::menu_item(m, ui::no_icon, "Keep", "", true, true, true);
        ui::menu_item(m, ui::no_icon, "lower case", "", false, true, true);
        ui::menu_item(m, ui::no_icon, "UPPER CASE", "", false, true, true);
      });
    }, [&](Ui& footer) { ui::sheet_footer_buttons(footer, "Rename", true); });
  }
  Screenshot shot() {
    window->capture_next_frame();
    window->frame([&](ui::kit::Context& c) { draw(c); });
    return window->last_frame_pixels();
  }

  bool open_sheet = false, open_menu = false;
  ui::kit::Id menu = 31;
  std::string name = "Hà Nội 2024 ★";
  std::unique_ptr<Window> window;
};

TEST_F(FirstFrames, ASheetAndAMenuShowLaidOutFromTheirFirstShownFrame) {
  for (const char* scale : {"1", "2"}) {
    window = open_window(scale);
    ASSERT_TRUE(window);
    for (bool dark : {false, true}) {
      window->context().use_dark(dark);
      std::string look = std::string(dark ? "dark" : "light") + "-" + scale + "x";
      open_sheet = open_menu = false;
      for (int i = 0; i < 3; ++i) shot();
      Screenshot without = shot();
      open_sheet = true;
      Screenshot first = shot(), second = shot(), third = shot();
      // Measured, not shown; then shown in place: the next frame is the same.
      EXPECT_EQ(first.rgba, without.rgba) << look;
      EXPECT_NE(second.rgba, without.rgba) << look;
      EXPECT_EQ(second.rgba, third.rgba) << look;
      save_png(second, "first-sheet-frame-" + look + ".png");

      open_menu = true;
      Screenshot menu_first = shot();
      open_menu = false;
      Screenshot menu_second = shot(), menu_third = shot();
      EXPECT_EQ(menu_first.rgba, third.rgba) << look;
      EXPECT_NE(menu_second.rgba, third.rgba) << look;
      EXPECT_EQ(menu_second.rgba, menu_third.rgba) << look;
      save_png(menu_second, "first-menu-frame-" + look + ".png");
      window->context().close_popup(menu);
      open_sheet = false;
      shot();
    }
    window.reset();
  }
}

class WindowInput : public ::testing::Test {
 protected:
  void SetUp() override {
    window = open_window("1");
    ASSERT_TRUE(window);
  }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  std::unique_ptr<Window> window;
};

TEST_F(WindowInput, WheelTurnsScrollByTheirPreciseDeltas) {
  float top = 0;
  auto draw = [&](ui::kit::Context& ctx) {
    ctx.area("list", ui::kit::Layer::background, Rect(0, 0, 400, 400), [&](Ui& ui) {
      ui.scroll_area("rows", 300, [&](Ui& content, Rect) {
        for (int i = 0; i < 100; ++i) {
          Rect r = content.allocate(Vec2(300, 30));
          if (i == 0) top = r.Min.y;
        }
      });
    });
  };
  auto over = [](ImGuiIO& io) { io.MousePos = ImVec2(100, 100); };
  for (int i = 0; i < 3; ++i) window->frame(draw, false, over);
  struct Turn {
    float precise;
    int notches;
    Uint32 direction;
    float offset;
  } turns[] = {
      {-1, -1, SDL_MOUSEWHEEL_NORMAL, 50},       // a mouse notch: one line
      {-0.3f, 0, SDL_MOUSEWHEEL_NORMAL, 65},     // a touchpad: a part of a line, no whole notch
      {-2, -2, SDL_MOUSEWHEEL_NORMAL, 165},
      {1, 1, SDL_MOUSEWHEEL_FLIPPED, 215},       // natural scrolling reports the other way round
      {0.1f, 0, SDL_MOUSEWHEEL_NORMAL, 210},
  };
  for (const Turn& t : turns) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    e.wheel.y = t.notches;
    e.wheel.preciseY = t.precise;
    e.wheel.direction = t.direction;
    push(e);
    window->frame(draw, false, over);
    window->frame(draw, false, over);
    EXPECT_NEAR(-top, t.offset, 1e-3) << t.precise;
  }
}

TEST_F(WindowInput, DroppedFilesArriveAsOneDropWithTheirBytes) {
  std::vector<std::string> names = {"/tmp/Holiday ’24/IMG 0001.JPG", "/tmp/odd\xff\xfe name.heic",
                                    "/tmp/line\nbreak.mov"};
  auto file_event = [](Uint32 type, const std::string* name) {
    SDL_Event e{};
    e.type = type;
    e.drop.file = name ? SDL_strdup(name->c_str()) : nullptr;
    e.drop.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    return e;
  };
  push(file_event(SDL_DROPBEGIN, nullptr));
  for (const std::string& n : names) push(file_event(SDL_DROPFILE, &n));
  std::string text = "dropped text";
  push(file_event(SDL_DROPTEXT, &text));
  push(file_event(SDL_DROPCOMPLETE, nullptr));
  std::vector<ui::kit::FileDrop> seen;
  window->frame([&](ui::kit::Context& ctx) { seen = ctx.input().drops; });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].paths, names);
  const char* driver = SDL_GetCurrentVideoDriver();
  EXPECT_TRUE(seen[0].pos_known) << "asked of the X server; video driver " << (driver ? driver : "none")
                                 << ", SDL: " << SDL_GetError();
  EXPECT_FALSE(seen[0].modifiers.shift);
  // The queue holds a drop for its frame only.
  window->frame([&](ui::kit::Context& ctx) { seen = ctx.input().drops; });
  EXPECT_TRUE(seen.empty());
}

TEST(DesktopScale, XftDpiAndGdkScaleSetTheScaleAndAChangeOfXftDpiIsFollowed) {
  // A connection of ours keeps the server from resetting, which would drop the resources,
  // when xrdb is its only client.
  // A busy server may turn a connection away for a moment.
  auto keep = XResources::open();
  for (int attempt = 0; !keep && attempt < 5; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keep = XResources::open();
  }
  ASSERT_TRUE(keep);
  ASSERT_EQ(run("echo 'Xft.dpi: 144' | xrdb -merge"), 0);
  auto window = open_window("1");
  ASSERT_TRUE(window);
  EXPECT_FLOAT_EQ(window->ui_scale(), 1.5f);
  // A label's ink, in pixels wide, as drawn at the scale of the moment.
  auto label_width = [&] {
    auto draw = [](ui::kit::Context& ctx) {
      ctx.area("label", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
        ui.painter().rect_filled(ctx.screen_rect(), 0, ui::theme_colors(ctx.dark()).background);
        ui::line_label(ui, "Москва · 東京 · القاهرة", 14, ui::theme_colors(ctx.dark()).text);
      });
    };
    window->frame(draw);
    window->capture_next_frame();
    window->frame(draw);
    const Screenshot& s = window->last_frame_pixels();
    int left = s.width, right = -1;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4] < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right - left + 1;
  };
  int before = label_width();
  ImTextureID baked = ImGui::GetIO().Fonts->TexID;
  // xrdb writes a new database; the watcher sees it and the window takes it at its next frame.
  ASSERT_EQ(run("echo 'Xft.dpi: 192' | xrdb -merge"), 0);
  auto start = std::chrono::steady_clock::now();
  while (window->ui_scale() != 2.0f && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    window->frame([](ui::kit::Context&) {}, true);
  EXPECT_FLOAT_EQ(window->ui_scale(), 2.0f);
  // The text follows with glyphs made at the new scale; nothing was baked again.
  EXPECT_NEAR(label_width() / static_cast<double>(before), 2.0 / 1.5, 0.04);
  EXPECT_EQ(ImGui::GetIO().Fonts->TexID, baked);
  window.reset();

  ASSERT_EQ(run("xrdb -remove"), 0);
  setenv("GDK_SCALE", "2", 1);
  window = open_window("1.5");
  unsetenv("GDK_SCALE");
  ASSERT_TRUE(window);
  EXPECT_FLOAT_EQ(window->ui_scale(), 3.0f);
}

TEST(IdleWindow, SleepsUntilSomethingHappens) {
  auto window = open_window("1");
  ASSERT_TRUE(window);
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::seconds(10));
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  });
  auto start = std::chrono::steady_clock::now();
  run_main_window(*window);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  closer.join();
  std::uint64_t frames = window->context().frame_number();
  std::printf("idle window: %llu frames in %.1f s\n", static_cast<unsigned long long>(frames), seconds);
  EXPECT_GE(seconds, 9.5);
  EXPECT_LE(static_cast<double>(frames) / seconds, 1.0);
}

}  // namespace
}  // namespace fotarium::app
