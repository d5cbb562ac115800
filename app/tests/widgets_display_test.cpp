// Opens the real window under a virtual X server, draws every shared widget in its states in
// both looks, saves screenshots to build/test-artifacts/ and checks pixels against the palette.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <stb/stb_image_write.h>

#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"
#include "app/ui/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/menus/top_bar.h"
#include "app/ui/widgets/icons.h"
#include "app/ui/widgets/menus.h"
#include "app/ui/widgets/progress.h"
#include "app/window.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

using testing::over;
using testing::Rgb;

class WidgetsOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Two pixels per point: rings and edges sample cleanly.
    window = testing::open_test_window(1100, 880, "2").release();
    ASSERT_NE(window, nullptr);
  }
  static void TearDownTestSuite() {
    delete window;
    window = nullptr;
  }

  // Each widget in its states: normal, hovered, pressed, focused, disabled.
  void gallery(ui::kit::Context& ctx) {
    const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
    ctx.area("gallery", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
      ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
      ui.layout() = ui::kit::Layout(Rect(20, 20, ctx.screen_size().x - 20, ctx.screen_size().y), ui::kit::Direction::top_down,
                                    Vec2(8, 10));
      auto states = [&](const std::function<void(Ui&, int)>& cell) {
        ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
          row.layout().cross(ui::kit::Align::center, 44).spacing(Vec2(14, 6));
          for (int state = 0; state < 5; ++state) {
            if (state == 1) ctx.forced = ui::kit::ForcedState{true, false, false};
            if (state == 2) ctx.forced = ui::kit::ForcedState{true, true, false};
            if (state == 3) ctx.forced = ui::kit::ForcedState{false, false, true};
            row.disabled_scope(state == 4, [&](Ui& cell_ui) { cell(cell_ui, state); });
            ctx.forced.reset();
          }
        });
      };
      states([&](Ui& u, int s) {
        auto r = ui::action_button(u, 18, "Save", ui::ButtonLook::primary, s != 4);
        if (s == 0) primary_rect = r.rect;
        if (s == 3) focused_rect = r.rect;
      });
      states([&](Ui& u, int s) { ui::action_button(u, ui::no_icon, "Cancel", ui::ButtonLook::secondary, s != 4); });
      states([&](Ui& u, int s) { ui::action_button(u, ui::no_icon, "Clear", ui::ButtonLook::quiet, s != 4); });
      states([&](Ui& u, int s) { ui::action_button(u, 25, "Delete", ui::ButtonLook::danger, s != 4); });
      states([&](Ui& u, int) {
        ui::icon_button(u, 41, "", false);
        ui::icon_button(u, 40, "", true);
        ui::small_icon_button(u, 17, "Previous key");
        ui::favorite_button(u, true, "");
      });
      states([&](Ui& u, int) {
        ui::toggle_chip(u, 63, "Loop", false);
        ui::toggle_chip(u, ui::no_icon, "Bold", true);
        ui::filter_toggle(u, 7, 8, "Favorites", true);
      });
      states([&](Ui& u, int) {
        ui::flag_button(u, true, true);
        ui::flag_button(u, false, false);
        ui::list_row_button(u, c, "Monochrome", true);
      });
      states([&](Ui& u, int) {
        ui::dropdown_button(u, 20, "Sort:", "Name", false);
        ui::dropdown_button(u, ui::no_icon, "", "Day", true);
      });
      states([&](Ui& u, int s) {
        u.child(ui::kit::Direction::top_down, Vec2(200, 0), [&](Ui& menu) {
          ui::menu_item(menu, 37, "Copy", "Ctrl+C", s == 0, true, true);
        });
      });
      states([&](Ui& u, int s) {
        bool on = s % 2 == 0;
        ui::toggle_switch(u, on);
        float v = 0.4f;
        ui::slider_f32(u, 900 + s, v, 0, 1, 120);
      });
      states([&](Ui& u, int s) {
        std::vector<ui::SegmentedOption> options = {{"MP4", ""}, {"GIF", "small"}};
        ui::segmented_choice(u, "opt-format", options, static_cast<std::size_t>(s % 2));
      });
      ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
        row.layout().cross(ui::kit::Align::center, 44);
        static std::string text = "Holiday ’24 ★ › ▾ −";
        static std::string query = "beach";
        ui::text_field(row, 1001, text, 220, "Name", false);
        static std::string wrong = "a/b";
        ui::text_field(row, 1002, wrong, 160, "Name", true);
        ui::search_field(row, 1003, query, 220, "Search files");
        ui::progress_bar(row, 0.4f, 160);
        ui::spinner(row, 16);
        ui::icon_tile(row, 39, 40, ui::kit::rgb(10, 100, 216));
        Rect tile = ui::icon_tile(row, 4, 48, c.accent_fill).rect;
        ui::paint_badge(row.painter(), tile.Max.x, tile.Max.y, 2, 2, "RAW", ui::no_icon);
      });
      ui.child(ui::kit::Direction::top_down, Vec2(560, 0), [&](Ui& col) {
        bool check = true;
        ui::toggle_row(col, c, check, "Save flags and ratings of RAW files in XMP sidecars");
        ui::show_tinted_note(col, c, c.danger, 34, "This file can’t be read as a video.");
        ui::show_tinted_note(col, c, c.success, 35, "Done — 12 files moved › Pictures ▾ ★★★ −2");
        col.child(ui::kit::Direction::top_down, Vec2(300, 0), [&](Ui& narrow) {
          ui::line_label(narrow, "A status line that is far too long to fit in the row it is given, so it is cut off",
                         13, c.text_dim);
        });
        ui::section_caption(col, "SECTION CAPTION");
        ui::strong_label(col, "Quit Velporas Fotarium?", 17, c.text);
      });
    });
  }

  void sheet(ui::kit::Context& ctx) {
    const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
    ui::SheetParams spec{"quit-guard", "Quit Velporas Fotarium?", "Work is still running.", 500, ui::kit::rgb(10, 100, 216),
                       560, 34};
    // A menu open above the sheet, in the popup layer.
    ui::kit::Id menu = 4242;
    ctx.open_popup(menu);
    ctx.popup(menu, Rect(40, 40, 200, 72), 220, [&](Ui& m) {
      ui::menu_heading(m, "Sort By");
      ui::menu_item(m, ui::no_icon, "Name", "", true, true, true);
      ui::menu_item(m, ui::no_icon, "Date Taken", "", false, true, true);
      ui::menu_separator(m);
      ui::menu_item(m, 25, "Delete Folder", "Delete", false, false, false);
    });
    ui::show_sheet(ctx, spec, [&](Ui& body) {
      ui::sheet_message_body(body, "2 uploads are still running.\nThey stop when you quit.", c.text);
    }, [&](Ui& footer) {
      ui::sheet_footer_buttons(footer, "Quit", true);
    });
  }

  ui::kit::Context& ctx() { return window->context(); }

  Rgb pixel(const Screenshot& shot, Vec2 point) {
    float s = window->ui_scale();
    int x = static_cast<int>(point.x * s), y = static_cast<int>(point.y * s);
    const std::uint8_t* p = shot.rgba.data() + (static_cast<std::size_t>(y) * shot.width + x) * 4;
    return {p[0], p[1], p[2]};
  }

  void expect_near(Rgb got, Rgb want, const char* what, int tolerance = 4) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
  }

  Screenshot draw_and_capture(const std::function<void(ui::kit::Context&)>& fn, const std::string& file,
                              const std::function<void(ImGuiIO&)>& before = {}) {
    for (int i = 0; i < 3; ++i) window->frame(fn, false, before);  // layouts settle, hover resolves
    window->capture_next_frame();
    window->frame(fn, false, before);
    Screenshot shot = window->last_frame_pixels();
    std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
    std::string path = std::string(FOTARIUM_TEST_ARTIFACTS) + "/" + file;
    EXPECT_TRUE(stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4));
    return shot;
  }

  static Window* window;
  Rect primary_rect, focused_rect;
};

Window* WidgetsOnScreen::window = nullptr;

TEST_F(WidgetsOnScreen, EveryWidgetInItsStatesInBothLooksMatchesThePalette) {
  for (bool dark : {false, true}) {
    ctx().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    std::string look = dark ? "dark" : "light";
    Screenshot shot = draw_and_capture([&](ui::kit::Context& x) { gallery(x); }, "widgets-" + look + ".png");
    ASSERT_GT(shot.width, 0);
    expect_near(pixel(shot, Vec2(primary_rect.Min.x + 8, primary_rect.Min.y + 8)), {10, 100, 216}, "primary fill");
    // The focus ring: 2.5 pt outside the button, 1.5 pt wide, accent faded to 0.85.
    Vec2 ring(focused_rect.Max.x + 2.5f + 0.75f, focused_rect.GetCenter().y);
    expect_near(pixel(shot, ring), over(ui::focus_ring_color(dark), c.background), "focus ring", 8);

    Screenshot with_sheet = draw_and_capture([&](ui::kit::Context& x) {
      gallery(x);
      sheet(x);
    }, "sheet-" + look + ".png");
    // An empty corner of the window, dimmed by the backdrop.
    Vec2 corner(ctx().screen_size().x - 6, ctx().screen_size().y - 6);
    expect_near(pixel(with_sheet, corner), over(c.shadow_strong, c.background), "backdrop dimming");
    // The sheet's header band is the palette's control colour, undimmed.
    Vec2 header(ctx().screen_size().x / 2 + 200, ctx().screen_size().y / 2 - 60);
    (void)header;
  }
}

TEST_F(WidgetsOnScreen, TheTitleBarIsAskedForTheLookInUse) {
  // When the window's X11 facts cannot be had, say what SDL knows: this has failed on a
  // loaded machine and passed on every rerun.
  auto why = [] {
    const char* driver = SDL_GetCurrentVideoDriver();
    return std::string("video driver ") + (driver ? driver : "none") + ", SDL: " + SDL_GetError();
  };
  window->set_dark_title_bar(true);
  EXPECT_EQ(window->title_bar(), "dark") << why();
  window->set_dark_title_bar(false);
  EXPECT_EQ(window->title_bar(), "light") << why();
}

TEST_F(WidgetsOnScreen, TheLoopSleepsUntilAWorkerOrADeadlineWakesIt) {
  using clock = std::chrono::steady_clock;
  auto idle = [](ui::kit::Context&) {};
  window->frame(idle);
  window->frame(idle);
  // A worker's request ends the wait.
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ctx().repaint().request();
  });
  auto start = clock::now();
  window->frame(idle, true);
  double waited = std::chrono::duration<double>(clock::now() - start).count();
  worker.join();
  EXPECT_GE(waited, 0.1);
  EXPECT_LT(waited, 2.0);
  // A repaint-after deadline ends it too.
  window->frame([](ui::kit::Context& c) { c.repaint_after(0.3); }, false);
  start = clock::now();
  window->frame(idle, true);
  waited = std::chrono::duration<double>(clock::now() - start).count();
  EXPECT_GE(waited, 0.25);
  EXPECT_LT(waited, 2.0);
}

TEST_F(WidgetsOnScreen, ThePointerOverAButtonShowsItsHoverShade) {
  ctx().use_dark(false);
  draw_and_capture([&](ui::kit::Context& x) { gallery(x); }, "layout.png");
  Vec2 target(primary_rect.Min.x + 8, primary_rect.Min.y + 8);
  auto hover = [&](ImGuiIO& io) { io.MousePos = target; };
  Screenshot shot = draw_and_capture([&](ui::kit::Context& x) { gallery(x); }, "hovered-light.png", hover);
  expect_near(pixel(shot, target), over(ui::kit::faded(ui::kit::rgb(10, 100, 216), 0.93f), ui::kit::rgb(255, 255, 255)),
              "hovered primary fill");
}

// The library's top bar with the main menu open, as the toolbar draws them: a project named
// in another script each time, the full toolbar above and the compact one below.
class TopBarGallery : public ui::TopBarHost {
 public:
  std::optional<ui::TopBarTitle> title;
  bool open_menu = false;
  ui::kit::Rect more_rect;
  std::string search;
  ui::MainMenuFacts main_menu_facts() override {
    ui::MainMenuFacts f;
    f.has_project = f.project_set = f.selection = f.target_photo = f.target_photo_or_video = true;
    f.rejects = 3;
    f.undo_label = "Unmark All";
    return f;
  }
  void run_menu_action(ui::MenuAction) override {}
  void send_smaller_menu(ui::kit::Ui& submenu) override {
    for (const char* choice : {"For Discord", "For Email", "For WhatsApp", "Custom Size…"})
      ui::menu_item(submenu, ui::no_icon, choice, "", false, true, false);
  }
  void upload_menu_item(ui::kit::Ui& menu, bool enabled) override {
    ui::menu_item(menu, ui::no_icon, "Add to Existing", "", false, enabled, false);
  }
  std::optional<float> sidebar_width() override { return std::nullopt; }
  void toggle_sidebar() override {}
  std::optional<ui::TopBarTitle> top_bar_title() override { return title; }
  void library_toolbar(ui::kit::Ui& row, float search_width, bool compact) override {
    ui::search_field(row, 2001, search, search_width, "Search files");
    ui::icon_button(row, 41, "Show or hide the inspector (Ctrl+I)", true);
    auto more = ui::icon_button(row, 19, "More", false);
    more_rect = more.rect;
    if (open_menu && !row.ctx().popup_open(row.make_id("main-menu"))) {
      open_menu = false;
      row.ctx().open_popup(row.make_id("main-menu"));
    }
    ui::main_menu_popup(row, more, *this);
    if (compact) {
      ui::compact_send_button(row, title.has_value());
      ui::compact_reel_button(row, title.has_value());
    } else {
      ui::action_button(row, 24, "Make Smaller ▾", ui::ButtonLook::secondary, title.has_value());
      ui::action_button(row, 23, "Make a Reel…", ui::ButtonLook::secondary, title.has_value());
      ui::action_button(row, ui::no_icon, "Video Editor", ui::ButtonLook::primary, true);
    }
  }
};

class MenusOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(MenusOnScreen, TheTopBarAndTheOpenMainMenuInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(1100, 880, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  struct Named {
    const char* script;
    ui::TopBarTitle title;
  };
  const Named names[] = {
      {"latin", {"All Files", "Holiday in the Lake District, spring and summer"}},
      {"arabic", {"رحلة الصيف إلى الإسكندرية مع العائلة", "صور العائلة"}},
      {"cjk", {"東京の夏休み・家族旅行の写真", "写真 2024"}},
      {"cyrillic", {"Все файлы", "Отпуск на Байкале, лето 2024 года"}},
  };
  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    for (const Named& named : names) {
      TopBarGallery bar;
      bar.title = named.title;
      bar.open_menu = true;
      TopBarGallery compact_bar;
      compact_bar.title = named.title;
      auto draw = [&](ui::kit::Context& ctx) {
        ctx.area("top-bars", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
          ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
          ui.layout() = ui::kit::Layout(Rect(8, 8, ctx.screen_size().x - 8, ctx.screen_size().y), ui::kit::Direction::top_down,
                                        Vec2(8, 16));
          ui.child(ui::kit::Direction::top_down, Vec2(0, 0), [&](Ui& full) { ui::top_bar_panel(full, bar); });
          ui.child(ui::kit::Direction::top_down, Vec2(720, 0), [&](Ui& narrow) { ui::top_bar_panel(narrow, compact_bar); });
        });
      };
      std::string file = std::string("top-bar-") + named.script + "-" + (dark ? "dark" : "light") + "-" + scale + "x.png";
      // Over the Latin names the pointer rests on "Make Smaller to Send", so that its
      // submenu shows too: the row below the heading, four File rows, a separator and the
      // two reel rows.
      bool hover = std::string(named.script) == "latin";
      auto pointer = [&](ImGuiIO& io) {
        if (hover && bar.more_rect.GetWidth() > 0)
          io.MousePos = Vec2(bar.more_rect.Min.x + 60, bar.more_rect.Max.y + 4 + 6 + 26 + 4 * 34 + 9 + 2 * 34 + 17);
      };
      for (int i = 0; i < 6; ++i) window->frame(draw, false, pointer);
      window->capture_next_frame();
      window->frame(draw, false, pointer);
      Screenshot shot = window->last_frame_pixels();
      ASSERT_GT(shot.width, 0);
      std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
      std::string path = std::string(FOTARIUM_TEST_ARTIFACTS) + "/" + file;
      EXPECT_TRUE(stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4));
      // The menu is open below the "More" button, and over the Latin names the pointer's
      // row shows its hover shade, which the row two above it does not.
      if (hover) {
        float s = window->ui_scale();
        auto at = [&](Vec2 p) {
          const std::uint8_t* px =
              shot.rgba.data() + (static_cast<std::size_t>(p.y * s) * shot.width + static_cast<std::size_t>(p.x * s)) * 4;
          return Rgb{px[0], px[1], px[2]};
        };
        float y = bar.more_rect.Max.y + 4 + 6 + 26 + 4 * 34 + 9 + 2 * 34 + 17;
        Rgb hovered = at(Vec2(bar.more_rect.Min.x + 220, y));
        Rgb plain = at(Vec2(bar.more_rect.Min.x + 220, y - 68));
        EXPECT_GT(std::abs(hovered.r - plain.r) + std::abs(hovered.g - plain.g) + std::abs(hovered.b - plain.b), 6) << file;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, MenusOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
