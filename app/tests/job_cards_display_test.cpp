// Opens the real window under a virtual X server and draws the result cards of finished jobs
// (one with its thumbnail ready, one still waiting for it) with titles in several scripts, in
// both looks at one and two pixels per point; saves the screenshots to build/test-artifacts/
// and checks the cards' colours and places.
#include <gtest/gtest.h>

#include <filesystem>
#include <stb/stb_image_write.h>

#include "app/gl_texture.h"
#include "app/state/app_state.h"
#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"
#include "app/ui/job_cards.h"
#include "app/ui/theme.h"

namespace fotarium::app {
namespace {

using testing::Rgb;
using ui::kit::Vec2;

// A picture wider than the thumbnail area: a red-to-blue gradient with a white middle third,
// so a crop about the centre shows white in the middle and colour at both sides.
ColorImage gradient(std::uint32_t width, std::uint32_t height) {
  ColorImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixels.data() + (std::size_t{y} * width + x) * 4;
      bool middle = x >= width / 3 && x < 2 * width / 3;
      auto t = static_cast<std::uint8_t>(255 * x / (width - 1));
      p[0] = middle ? 255 : static_cast<std::uint8_t>(255 - t);
      p[1] = middle ? 255 : 40;
      p[2] = middle ? 255 : t;
      p[3] = 255;
    }
  }
  return image;
}

class JobCardsOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(JobCardsOnScreen, ResultCardsInEveryScriptAndLook) {
  std::unique_ptr<Window> window = testing::open_test_window(900, 700, GetParam());
  ASSERT_NE(window, nullptr);
  const std::string scale = GetParam();
  AppState state;
  core::MediaFile ready;
  ready.path = "/gallery/clip (smaller).mp4";
  ColorImage picture = gradient(160, 90);
  TextureHandle texture = gl_texture_uploader()("gallery", picture);
  ASSERT_TRUE(texture);
  state.thumbnails.textures[ThumbnailKey{ready.path, 0, 256}] = CachedTexture{texture, 160, 90, 0};
  core::MediaFile waiting;
  waiting.path = "/gallery/waiting.m4a";

  struct Named {
    const char* script;
    const char* title;
    const char* detail;
  };
  const Named names[] = {
      {"latin", "Optimize Videos: 12 files", "48.3 MB smaller in all"},
      {"arabic", "استخراج الصوت: ٣ ملفات", "رحلة الصيف.m4a, العائلة.m4a"},
      {"cjk", "音声を抽出: 3 ファイル", "東京の夏休み.m4a, 家族旅行.m4a"},
      {"cyrillic", "Удалить звук: 2 файла", "Отпуск на Байкале.mp4, Лето.mp4"},
  };
  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    for (const Named& named : names) {
      std::vector<JobResult> results = {
          {ready, "tools-2", named.title, named.detail, {ready.path}, ready.path},
          {waiting, "tools-1", named.title, "", {waiting.path}, std::nullopt},
      };
      std::vector<ui::DrawnCard> drawn;
      auto draw = [&](ui::kit::Context& ctx) {
        ctx.area("backdrop", ui::kit::Layer::background, ctx.screen_rect(),
                 [&](ui::kit::Ui& u) { u.painter().rect_filled(ctx.screen_rect(), 0, c.background); });
        drawn = ui::draw_job_cards(state, ctx, results);
      };
      for (int i = 0; i < 4; ++i) window->frame(draw, false);
      window->capture_next_frame();
      window->frame(draw, false);
      Screenshot shot = window->last_frame_pixels();
      ASSERT_GT(shot.width, 0);
      std::string file =
          std::string("job-cards-") + named.script + "-" + (dark ? "dark" : "light") + "-" + scale + "x.png";
      std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
      std::string path = std::string(FOTARIUM_TEST_ARTIFACTS) + "/" + file;
      EXPECT_TRUE(stbi_write_png(path.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4));

      ASSERT_EQ(drawn.size(), 2u) << file;
      float s = window->ui_scale();
      auto at = [&](Vec2 p) {
        const std::uint8_t* px = shot.rgba.data() +
                                 (static_cast<std::size_t>(p.y * s) * shot.width + static_cast<std::size_t>(p.x * s)) * 4;
        return Rgb{px[0], px[1], px[2]};
      };
      Vec2 screen = window->context().screen_size();
      EXPECT_FLOAT_EQ(drawn[0].frame.GetWidth(), 400) << file;
      EXPECT_FLOAT_EQ(drawn[1].frame.Max.x, screen.x - 16) << file;
      EXPECT_FLOAT_EQ(drawn[1].frame.Max.y, screen.y - 52) << file;
      EXPECT_FLOAT_EQ(drawn[1].frame.Min.y - drawn[0].frame.Max.y, 8) << file;
      // The card's fill just inside its border, and the thumbnails: the crop's white middle
      // and, where the picture is not ready, the area's own fill beside the placeholder.
      Rgb fill = dark ? Rgb{0x2E, 0x2E, 0x30} : Rgb{0xFF, 0xFF, 0xFF};
      EXPECT_LE(testing::distance(at(Vec2(drawn[0].frame.Max.x - 14, drawn[0].frame.Min.y + 3)), fill), 4) << file;
      float row_center = drawn[0].frame.Min.y + 8 + (drawn[0].frame.GetHeight() - 14) / 2;
      EXPECT_LE(testing::distance(at(Vec2(drawn[0].frame.Min.x + 10 + 32, row_center)), Rgb{255, 255, 255}), 8)
          << file;
      Rgb edge = at(Vec2(drawn[0].frame.Min.x + 10 + 3, row_center));
      EXPECT_GT(edge.r + edge.b - 2 * edge.g, 150) << file << ": the crop's coloured side";
      float waiting_center = drawn[1].frame.Min.y + 8 + (drawn[1].frame.GetHeight() - 14) / 2;
      Rgb area = dark ? Rgb{0x30, 0x30, 0x32} : Rgb{0xEE, 0xEE, 0xF0};
      EXPECT_LE(testing::distance(at(Vec2(drawn[1].frame.Min.x + 10 + 4, waiting_center - 12)), area), 4) << file;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, JobCardsOnScreen, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("x") + info.param;
                         });

}  // namespace
}  // namespace fotarium::app
