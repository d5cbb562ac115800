// The Location Radius sheet: its slider scale, and the sheet on a window-less toolkit (what
// the slider, the field, "Done", "Cancel", Escape and the backdrop store).
#include <gtest/gtest.h>

#include <cmath>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/sheets/radius.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/toolbar/toolbar_choices.h"
#include "app/ui/toolbar/toolbar_menus.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

TEST(PlaceRadius, TheSliderSnapsToPresetsWithinThreeHundredthsOfADecadeAndElseToItsStep) {
  auto through_slider = [](double metres) {
    // The position a distance v has on the track: t = (log10 v − 1) / 4, unbounded.
    return radius_from_slider(static_cast<float>((std::log10(metres) - 1) / 4));
  };
  const std::pair<double, double> cases[] = {
      {480, 500},   {520, 500},     {300, 300},   {73, 75},      {3456, 3500}, {23456, 23000},
      {1070, 1000}, {1080, 1100},   {10, 10},     {100000, 100000}, {55, 55},   {52, 50},
  };
  for (auto [typed, want] : cases) EXPECT_EQ(through_slider(typed), want) << typed;
  EXPECT_EQ(radius_from_slider(0), 10);
  EXPECT_EQ(radius_from_slider(1), 100000);
  EXPECT_EQ(radius_from_slider(-3), 10);
  EXPECT_EQ(radius_from_slider(7), 100000);
  EXPECT_FLOAT_EQ(radius_slider_position(3), 0);  // bounded to 10 m before the logarithm
  EXPECT_FLOAT_EQ(radius_slider_position(1000), 0.5f);
  EXPECT_FLOAT_EQ(radius_slider_position(250000), 1);
}

class RadiusSheetOnHarness : public ::testing::Test {
 protected:
  RadiusSheetOnHarness() { add_project(state, {"a.jpg", "b.mp4"}); }
  void TearDown() override { radius_text_slot().reset(); }
  void sheets(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& c) {
      if (named_sheet_open(state.sheet, radius_sheet_id)) radius_sheet(state, c);
    }, std::move(keys));
  }
  void click_sheet(Vec2 at) {
    h.move_to(at);
    sheets();
    h.press();
    sheets();
    h.release();
    sheets();
  }
  UiHarness h;
  AppState state;
};

TEST_F(RadiusSheetOnHarness, TheSliderPicksSnappedDistances) {
  RadiusInput input;
  std::string text = "250 m";
  auto body = [&](Ui& ui) {
    radius_sheet_body(ui, 560, 250, true, text, input, light_theme_colors.text_dim, light_theme_colors.danger);
  };
  h.frame(body);
  h.frame(body);
  // The track runs from 9 to 512 − 9 points: its middle is 1 km, a quarter in is 100 m.
  const float track = 512 - 18;
  const std::pair<float, double> clicks[] = {{0.5f, 1000}, {0.25f, 100}, {0.0f, 10}, {1.0f, 100000}};
  for (auto [t, metres] : clicks) {
    input.picked.reset();
    h.click(Vec2(9 + t * track, 12), body);
    ASSERT_TRUE(input.picked) << t;
    EXPECT_EQ(*input.picked, metres) << t;
  }
  EXPECT_FALSE(input.enter);
}

TEST_F(RadiusSheetOnHarness, OpensOnTheStoredRadius) {
  const std::pair<std::optional<core::Json>, const char*> stored[] = {
      {std::nullopt, "250 m"}, {core::Json(1500), "1.5 km"}, {core::Json(2000), "2 km"},
      {core::Json(999.6), "1 km"}, {core::Json("far"), "250 m"}, {core::Json(250000), "100 km"},
  };
  for (const auto& [value, text] : stored) {
    state.settings.extra.erase("locationRadius");
    if (value) state.settings.extra["locationRadius"] = *value;
    state.sheet = named_sheet(std::string(radius_sheet_id));
    radius_text_slot().reset();
    sheets();
    ASSERT_TRUE(radius_text_slot());
    EXPECT_EQ(*radius_text_slot(), text);
  }
  EXPECT_NEAR(radius_slider_position(250), (std::log10(250.0) - 1) * 0.25, 1e-6);
  EXPECT_NEAR(radius_slider_position(250), 0.35, 0.01);
}

TEST_F(RadiusSheetOnHarness, ATypedDistanceIsStoredOnlyWhenConfirmedAndEnterClosesEvenWhenInvalid) {
  struct Case {
    const char* typed;
    std::vector<kit::KeyEvent> keys;  // Enter presses "Done" when it is enabled
    bool closes;
    double stored;
  };
  const Case cases[] = {
      {" 1,5KM ", {UiHarness::key(SDLK_RETURN)}, true, 1500},
      {"500 km", {UiHarness::key(SDLK_RETURN)}, true, 100000},
      {"0.2 m", {UiHarness::key(SDLK_RETURN)}, true, 10},
      {"abc", {UiHarness::key(SDLK_RETURN)}, false, 800},  // "Done" is disabled
      {"750", {UiHarness::key(SDLK_ESCAPE)}, true, 800},   // typed, not confirmed
  };
  for (const Case& c : cases) {
    set_location_radius(state, 800);
    open_radius_sheet(state);
    EXPECT_EQ(*radius_text_slot(), "800 m");
    for (int i = 0; i < 3; ++i) sheets();
    *radius_text_slot() = c.typed;
    sheets();
    sheets(c.keys);
    EXPECT_EQ(sheet_open(state.sheet), !c.closes) << c.typed;
    EXPECT_EQ(current_location_radius(state.settings), c.stored) << c.typed;
    state.sheet = sheet::None{};
  }
}

TEST_F(RadiusSheetOnHarness, ATextTypedAndLeftByTheBackdropChangesNothing) {
  set_location_radius(state, 800);
  open_radius_sheet(state);
  for (int i = 0; i < 3; ++i) sheets();
  Rect screen = h.ctx.screen_rect();
  *radius_text_slot() = "2 km";
  sheets();
  click_sheet(Vec2(screen.Min.x + 2, screen.Min.y + 2));
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(current_location_radius(state.settings), 800);
  EXPECT_FALSE(radius_text_slot());
}

}  // namespace
}  // namespace fotarium::app::ui
