// The settings view in the real window under a virtual X server: every tab in both looks at
// one and two pixels per point, with names in several scripts where the user's own texts
// show (projects, folders). Screenshots go to build/test-artifacts/ as settings-*.png; the
// card fill and the page around the cards are checked against the view's colours.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/conversions/conversion_cards.h"
#include "app/state/app_state.h"
#include "app/state/tests/state_fixtures.h"
#include "app/tests/display_window.h"
#include "app/ui/kit/tests/script_samples.h"
#include "app/ui/settings_view/settings_view.h"
#include "app/ui/sheet.h"
#include "core/settings_keys.h"
#include "core/upload_options.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

constexpr float body_width = ui::settings_sheet_width;

class SettingsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    conversions_reset();
    set_conversion_profiles_loader([] {
      core::Profile profile = core::new_conversion_profile("S-Log3 → Rec.709 (ソニー)");
      profile.badge = "S-Log3";
      profile.keywords = {"ILCE-7SM3", "FX3"};
      profile.lut = "/home/ana/LUTs/Sony Ελλάδα.cube";
      return std::vector<core::Profile>{profile};
    });
    set_conversions_note("A conversion’s LUT was moved: choose it again.");
    int n = 0;
    for (const auto& sample : ui::kit::testing::script_samples) {
      if (++n > 8) break;
      core::MediaProject project;
      project.id = "p" + std::to_string(n);
      project.name = std::string(sample.text);
      project.path = "/photos/" + project.id;
      state.library.projects.push_back(project);
    }
    state.current_project = "p2";
    core::set_settings_value(state.settings, "phones.autoImport", "automatic");
    core::set_settings_value(state.settings, "phones.autoImport.folder", "/home/ana/Телефон/東京 مرحبا");
    core::set_settings_value(state.settings, "phones.receive.enabled", true);
    core::set_settings_value(state.settings, "cullHints", true);
    core::store_upload_move_option(state.settings, "gallery", {core::MoveAfterFolder{"p2", "Готово/2024"}, true});
    core::store_upload_move_option(state.settings, "event", {core::MoveAfterDisk{"/srv/Ελλάδα"}, false});
    core::store_upload_move_option(state.settings, "velpora", {core::MoveAfterFolder{"gone", ""}, false});
    actions.probe_formats = [] {
      return std::string(
          "Pictures: HEIC yes, WebP yes, AVIF yes, RAW yes, JPEG XR no\n"
          "Video decoders: HEVC yes, AV1 yes, VP9 yes\nH.264 encoders: libx264 (software)");
    };
    actions.open_folder = [](const std::filesystem::path&) {};
    actions.open_link = [](std::string_view) {};
    actions.pick_folder = [](std::string_view) { return std::optional<std::filesystem::path>(); };
  }

  // The body alone on the page, shifted up by `offset` points to show what lies below.
  void body(ui::kit::Context& ctx, std::uint8_t tab, float offset) {
    const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
    ctx.area("settings-gallery", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& page) {
      page.painter().rect_filled(ctx.screen_rect(), 0, c.background_alt);
      page.layout() =
          ui::kit::Layout(Rect(10, 10 - offset, 10 + body_width - 48, 10000), ui::kit::Direction::top_down, Vec2(8, 8));
      ui::settings_sheet_body(page, body_width, tab, state, actions);
    });
  }

  // The sheet as the host draws it, on the General tab.
  void sheet(ui::kit::Context& ctx) {
    ui::SheetParams params{"settings", "Settings", "Velporas Fotarium", body_width, ui::kit::rgb(10, 100, 216),
                           560,        31};
    ui::show_sheet(
        ctx, params, [&](Ui& b) { ui::settings_sheet_body(b, body_width, 0, state, actions); },
        [&](Ui& footer) {
          bool close = false;
          ui::settings_sheet_footer(footer, close);
        });
  }

  Screenshot capture(Window& window, const std::function<void(ui::kit::Context&)>& fn, const std::string& file) {
    for (int i = 0; i < 4; ++i) window.frame(fn, false);
    window.capture_next_frame();
    window.frame(fn, false);
    Screenshot shot = window.last_frame_pixels();
    EXPECT_TRUE(testing::save_test_artifact(shot, file)) << file;
    return shot;
  }

  void expect_near(testing::Rgb got, ui::kit::Color want, const std::string& what) {
    EXPECT_LE(testing::distance(got, testing::Rgb{want.r, want.g, want.b}), 3)
        << what << ": " << got.r << "," << got.g << "," << got.b;
  }

  testing::TempStorage storage;
  AppState state;
  ui::SettingsActions actions;
};

TEST_F(SettingsOnScreen, EveryTabDrawsInBothLooksAtOneAndTwoPixelsPerPoint) {
  struct Scale {
    const char* factor;
    int height;  // points
    float page;  // points shown per screenshot
  };
  for (Scale scale : {Scale{"1", 1700, 1660}, Scale{"2", 900, 860}}) {
    auto window = testing::open_test_window(static_cast<int>(body_width) - 48 + 40, scale.height, scale.factor);
    ASSERT_NE(window, nullptr);
    float s = window->ui_scale();
    ui::kit::Context& ctx = window->context();
    for (bool dark : {false, true}) {
      ctx.use_dark(dark);
      const ui::ThemeColors& c = ui::theme_colors(dark);
      std::string look = dark ? "dark" : "light";
      for (std::uint8_t tab = 0; tab < 5; ++tab) {
        std::string name =
            std::string("settings-") + ui::settings_tab_labels[tab] + "-" + look + "-" + scale.factor + "x";
        // Wait for the formats text, so the About tab shows it rather than the spinner.
        if (tab == 4) {
          for (int i = 0; i < 200; ++i) {
            window->frame([&](ui::kit::Context& x) { body(x, tab, 0); }, false);
            auto slot = ui::formats_slot(ctx, actions);
            std::lock_guard lock(slot->mutex);
            if (slot->text) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }
        for (int part = 0; part < (tab == 0 && scale.page < 1600 ? 2 : 1); ++part) {
          float offset = part * scale.page;
          Screenshot shot = capture(
              *window, [&](ui::kit::Context& x) { body(x, tab, offset); }, name + (part ? "-2" : "") + ".png");
          ASSERT_GT(shot.width, 0);
          // Beside the cards, the page; inside a card's right margin, the card's fill.
          expect_near(testing::pixel_at_point(shot, s, Vec2(10 + body_width - 48 + 8, 30)), c.background_alt,
                      name + " page");
          const char* probe = tab == 0   ? (part ? "appearance" : "check-automatically")
                              : tab == 1 ? "stack-raw-pairs"
                              : tab == 3 ? "receive-enabled"
                              : tab == 4 ? "open-download-page"
                                         : nullptr;
          if (!probe) continue;
          auto control = ui::settings_control_rect(ctx, probe);
          ASSERT_TRUE(control) << name << " " << probe;
          expect_near(testing::pixel_at_point(shot, s, Vec2(control->Max.x + 6, control->GetCenter().y)),
                      ui::settings_card_fill(dark), name + " card");
        }
      }
      Screenshot shot = capture(
          *window,
          [&](ui::kit::Context& x) {
            body(x, 0, 0);
            sheet(x);
          },
          std::string("settings-sheet-") + look + "-" + scale.factor + "x.png");
      auto done = ui::settings_control_rect(ctx, "done");
      ASSERT_TRUE(done);
      expect_near(testing::pixel_at_point(shot, s, Vec2(done->Min.x + 6, done->GetCenter().y)),
                  ui::kit::rgb(10, 100, 216), "Done");
    }
  }
}

}  // namespace
}  // namespace fotarium::app
