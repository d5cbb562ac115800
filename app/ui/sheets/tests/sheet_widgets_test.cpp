// The reel and send sheets' widgets on a window-less toolkit context: the check box's size,
// target and keyboard, the tile's crop and tint.
#include "app/ui/sheets/sheet_widgets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/state/app_state.h"
#include "app/state/tests/state_fixtures.h"
#include "app/ui/tests/ui_harness.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

TEST(MediaTile, CropCoversTheTileAboutTheCentre) {
  struct Case {
    const char* what;
    Vec2 tile, texture;
    float u0, v0, u1, v1;
  } cases[] = {
      {"3:2 picture in a 48 by 36 tile", {48, 36}, {300, 200}, 0.0556f, 0, 0.9444f, 1},
      {"portrait picture in a wide tile", {48, 36}, {200, 400}, 0, 0.3125f, 1, 0.6875f},
      {"same aspect", {48, 36}, {640, 480}, 0, 0, 1, 1},
      {"tile without width", {0, 36}, {300, 200}, 0, 0, 1, 1},
      {"picture without height", {48, 36}, {300, 0}, 0, 0, 1, 1},
      {"negative tile", {-48, 36}, {300, 200}, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    auto [uv0, uv1] = media_tile_uv(c.tile, c.texture);
    EXPECT_NEAR(uv0.x, c.u0, 1e-4) << c.what;
    EXPECT_NEAR(uv0.y, c.v0, 1e-4) << c.what;
    EXPECT_NEAR(uv1.x, c.u1, 1e-4) << c.what;
    EXPECT_NEAR(uv1.y, c.v1, 1e-4) << c.what;
  }
}

TEST(MediaTile, TintByteIsOpacityRoundedAndClamped) {
  struct Case {
    float opacity;
    int byte;
  } cases[] = {{0.5f, 128}, {1, 255}, {0, 0}, {0.25f, 64}, {1.5f, 255}, {-0.2f, 0}, {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(media_tile_tint(c.opacity), c.byte) << c.opacity;
}

TEST(MediaTile, PlaceholderUntilTheThumbnailThenThePicture) {
  UiHarness h;
  AppState state;
  core::MediaFile file;
  file.path = "/pictures/wide.jpg";
  file.kind = core::MediaKind::Image;
  Response r;
  auto draw = [&](kit::Ui& ui) { r = media_thumb_tile(state, ui, file, 48, 36, 1); };
  h.frame(draw);
  EXPECT_FLOAT_EQ(r.rect.GetWidth(), 48);
  EXPECT_FLOAT_EQ(r.rect.GetHeight(), 36);
  // The tile asked for its thumbnail at the tile's larger side.
  ASSERT_FALSE(state.thumbnails.frame_requests.empty());
  EXPECT_EQ(state.thumbnails.frame_requests.back().path, file.path);
  EXPECT_EQ(state.thumbnails.frame_requests.back().size_class, 256u);
  EXPECT_FALSE(request_thumbnail(state.thumbnails, file, 48).has_value());
  // The thumbnail arrives: the next frame draws it with nothing else asked.
  state.thumbnails.textures[ThumbnailKey{file.path, 0, 256}] =
      CachedTexture{std::make_shared<app::testing::FakeTexture>(7), 300, 200, 0};
  state.thumbnails.frame_requests.clear();
  h.frame(draw);
  EXPECT_TRUE(state.thumbnails.frame_requests.empty());
}

TEST(Checkbox, FillFollowsStateAndPointer) {
  const Palette& c = light_theme_colors;
  struct Case {
    bool on, pressed, hovered;
    Color fill;
  } cases[] = {
      {true, false, false, c.accent_fill},       {true, false, true, c.accent_fill_light},
      {true, true, true, c.accent_fill_deep},    {false, false, false, c.text_field_fill},
      {false, false, true, c.hover},
  };
  for (const Case& k : cases) EXPECT_EQ(checkbox_fill(c, k.on, k.pressed, k.hovered), k.fill);
  EXPECT_EQ(light_theme_colors.accent_fill, kit::rgb(0x0A, 0x64, 0xD8));
  EXPECT_EQ(dark_theme_colors.text_field_fill, kit::rgb(0x1A, 0x1A, 0x1A));
}

class CheckboxRow : public ::testing::Test {
 protected:
  void frame(std::vector<kit::KeyEvent> keys = {}) {
    h.frame(
        [&](kit::Ui& ui) {
          ui.add_space(40);
          r = checkbox_row(ui, on, label);
        },
        std::move(keys));
  }
  void click_at(Vec2 p) {
    h.move_to(p);
    frame();
    h.press();
    frame();
    h.release();
    frame();
  }
  UiHarness h;
  bool on = false;
  std::string label = "Place and date on each part, with the project’s name under every photo";
  Response r;
};

TEST_F(CheckboxRow, LongLabelGrowsTheRowAndItsWholeTargetToggles) {
  frame();
  float text = kit::text_size(h.ctx.fonts(), kit::FontFamily::text, 14, label).x;
  EXPECT_GT(text, 300);
  EXPECT_FLOAT_EQ(r.rect.GetWidth(), text + 30);
  EXPECT_FLOAT_EQ(r.rect.GetHeight(), 32);
  const Rect row = r.rect;
  struct Case {
    const char* where;
    Vec2 at;
    bool toggles;
  } cases[] = {
      {"on the box", {row.Min.x + 10, row.GetCenter().y}, true},
      {"far end of the label", {row.Max.x - 2, row.GetCenter().y}, true},
      {"5 points above", {row.GetCenter().x, row.Min.y - 5}, true},
      {"5 points below", {row.GetCenter().x, row.Max.y + 5}, true},
      {"8 points above", {row.GetCenter().x, row.Min.y - 8}, false},
      {"past the label", {row.Max.x + 4, row.GetCenter().y}, false},
  };
  for (const Case& c : cases) {
    bool before = on;
    click_at(c.at);
    EXPECT_EQ(on != before, c.toggles) << c.where;
  }
}

TEST_F(CheckboxRow, TabFocusesAndSpaceOrEnterToggles) {
  frame();
  frame({UiHarness::key(SDLK_TAB)});
  frame();
  EXPECT_TRUE(r.focused);
  frame({UiHarness::key(SDLK_SPACE)});
  EXPECT_TRUE(on);
  EXPECT_TRUE(r.changed);
  frame({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(on);
  frame();
  EXPECT_FALSE(r.changed);
}

}  // namespace
}  // namespace fotarium::app::ui
