// Opens the real window under a virtual X server and draws the Make a Reel, Make Smaller to
// Send, Find Duplicates and Find Music sheets (the last over the reel sheet) with what they
// show before their jobs exist, in both looks; saves the screenshots to
// build/test-artifacts/ and checks each sheet's colour tile and its body on screen.
#include <gtest/gtest.h>

#include <functional>

#include "app/state/app_state.h"
#include "app/state/job_results.h"
#include "app/tests/display_window.h"
#include "app/ui/sheets/duplicates_frame.h"
#include "app/ui/sheets/find_music_frame.h"
#include "app/ui/sheets/reel_frame.h"
#include "app/ui/sheets/send_frame.h"

namespace fotarium::app {
namespace {

using testing::Rgb;

core::MediaFile record(std::string id, core::MediaKind kind, std::uint64_t size) {
  core::MediaFile file;
  file.id = id;
  file.name = id;
  file.path = "/gallery/" + id;
  file.kind = kind;
  file.size = size;
  return file;
}

// Pixels of the screenshot within `tolerance` of the colour.
std::size_t pixels_like(const Screenshot& shot, Rgb colour, int tolerance) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
    Rgb px{shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]};
    if (testing::distance(px, colour) <= tolerance) ++count;
  }
  return count;
}

TEST(SheetFramesOnScreen, EachSheetInBothLooks) {
  std::unique_ptr<Window> window = testing::open_test_window(1100, 800, "1");
  ASSERT_NE(window, nullptr);
  AppState state;
  core::MediaProject project;
  project.id = "p";
  project.name = "Lisbon in May";
  project.files = {record("tram.jpg", core::MediaKind::Image, 2'400'000),
                   record("harbour.mp4", core::MediaKind::Video, 48'000'000),
                   record("fado night.mov", core::MediaKind::Video, 131'000'000)};
  state.library.projects.push_back(project);
  state.current_project = "p";
  auto reel_request = std::make_shared<const ViewContext>(ViewContext{"p", {"tram.jpg"}, {}, {"tram.jpg"}});
  auto send_request =
      std::make_shared<const SendRequest>(SendRequest{"p", {"harbour.mp4", "fado night.mov"}, std::string("discord")});

  struct Shown {
    const char* name;
    Rgb tile;
    std::function<void(ui::kit::Context&)> draw;
  };
  const Shown sheets[] = {
      {"reel", {0xC2, 0x17, 0x5C}, [&](ui::kit::Context& ctx) { ui::reel_sheet_frame(state, ctx, reel_request); }},
      {"send", {0xB5, 0x40, 0x1C}, [&](ui::kit::Context& ctx) { ui::send_sheet_frame(state, ctx, send_request); }},
      {"duplicates", {0x0A, 0x64, 0xD8}, [&](ui::kit::Context& ctx) { ui::duplicates_sheet_frame(state, ctx); }},
      {"find-music", {0xC2, 0x17, 0x5C},
       [&](ui::kit::Context& ctx) {
         ui::reel_sheet_frame(state, ctx, reel_request);
         ui::find_music_frame(state, ctx, [](std::string_view, const platform::desktop::FileTypeFilter&) {
           return std::optional<std::filesystem::path>();
         });
       }},
  };
  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    for (const Shown& shown : sheets) {
      std::string name = shown.name;
      state.sheet = name == "send"         ? Sheet(sheet::MakeSmaller{send_request})
                    : name == "duplicates" ? Sheet(sheet::Duplicates{})
                                           : Sheet(sheet::MakeReel{reel_request});
      if (name == "find-music") open_find_music(MusicTarget::reel, "/nonexistent/Music");
      auto draw = [&](ui::kit::Context& ctx) {
        ctx.area("backdrop", ui::kit::Layer::background, ctx.screen_rect(),
                 [&](ui::kit::Ui& u) { u.painter().rect_filled(ctx.screen_rect(), 0, c.background); });
        shown.draw(ctx);
      };
      for (int i = 0; i < 4; ++i) window->frame(draw, false);
      window->capture_next_frame();
      window->frame(draw, false);
      Screenshot shot = window->last_frame_pixels();
      ASSERT_GT(shot.width, 0);
      std::string file = "sheet-" + name + "-" + (dark ? "dark" : "light") + ".png";
      EXPECT_TRUE(testing::save_test_artifact(shot, file));
      // The header's 40-point colour tile (its lower part shaded) and the sheet's own fill.
      EXPECT_GT(pixels_like(shot, shown.tile, 6), 400u) << file;
      Rgb fill = dark ? Rgb{0x25, 0x25, 0x25} : Rgb{0xF4, 0xF4, 0xF4};
      EXPECT_GT(pixels_like(shot, fill, 3), 30'000u) << file;
      if (name == "reel") {
        // The preview area of the body.
        Rgb preview{c.quiet.r, c.quiet.g, c.quiet.b};
        EXPECT_GT(pixels_like(shot, preview, 2), 200'000u) << file;
      }
      close_find_music();
      reel_sheet_stash().reset();
      send_sheet_stash().reset();
      state.sheet = sheet::None{};
    }
  }
}

}  // namespace
}  // namespace fotarium::app
