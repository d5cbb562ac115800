// The dates and Location Radius sheets on a window-less toolkit: their bodies' buttons and
// slider, and what their footers apply.
#include <gtest/gtest.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "app/ui/toolbar/toolbar_sheets.h"
#include "app/ui/widgets/buttons.h"
#include "core/text/dates.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

class SheetsOnHarness : public ::testing::Test {
 protected:
  SheetsOnHarness() { add_project(state, {"a.jpg", "b.mp4"}); }
  void TearDown() override {
    state.sheet = sheet::None{};
    sheets();  // lets go of the slots
  }
  void sheets(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& c) { toolbar_sheet(c, state); }, std::move(keys));
  }
  void click(Vec2 at, const std::function<void(Ui&)>& body) {
    h.move_to(at);
    h.frame(body);
    h.press();
    h.frame(body);
    h.release();
    h.frame(body);
  }
  UiHarness h;
  AppState state;
};

TEST_F(SheetsOnHarness, TodayFillsTheLocalDayAndClearShowsOnlyWithText) {
  DatesSheetState sheet;
  sheet.mode = DatesSheetMode::range;
  auto body = [&](Ui& ui) {
    date_range_body(ui, 560, sheet, light_theme_colors.text_dim, light_theme_colors.danger, dates_sheet_result(sheet));
  };
  h.frame(body);
  h.frame(body);
  // The first row: the 60-point caption, the 160-point field, "Today", then "Clear".
  float today_w = measure_button_label(h.ctx.fonts(), no_icon, "Today", ButtonLook::quiet);
  Vec2 today(60 + 8 + 160 + 8 + today_w / 2, 18);
  std::string before = day_text_of_local_ms(core::now_local_ms());
  click(today, body);
  std::string after = day_text_of_local_ms(core::now_local_ms());
  EXPECT_TRUE(sheet.from_text == before || sheet.from_text == after) << sheet.from_text;
  EXPECT_TRUE(dates_sheet_result(sheet).has_value());
  Vec2 clear(today.x + today_w / 2 + 8 + 10, 18);
  click(clear, body);
  EXPECT_EQ(sheet.from_text, "");
  // With the field empty there is no "Clear": the same click reaches nothing.
  sheet.until_text = "2026-10-03";
  click(clear, body);
  EXPECT_EQ(sheet.until_text, "2026-10-03");
  EXPECT_EQ(sheet.from_text, "");
}

TEST_F(SheetsOnHarness, TheDatesSheetAppliesOnlyAFilterAndClosesOnConfirm) {
  open_dates_sheet(state, DatesSheetMode::range);
  for (int i = 0; i < 3; ++i) sheets();
  // Nothing typed: "Show" is disabled, so Enter confirms nothing.
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(sheet_name(state.sheet), "Dates");
  EXPECT_FALSE(state.settings.library.filters.contains("p1"));
  dates_sheet_slot()->until_text = "2026-10-16";
  dates_sheet_slot()->from_text = "2026-10-03";
  sheets();
  std::uint64_t revision = state.view_revision;
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet));
  using R = core::DateRange;
  EXPECT_EQ(current_project_filters(state).dates,
            (R{R::Range{core::IsoDate{2026, 10, 3}, core::IsoDate{2026, 10, 16}}}));
  EXPECT_EQ(state.view_revision, revision + 1);
  sheets();
  EXPECT_FALSE(dates_sheet_slot());
  // Reopened in Last mode on a range, it offers 14 days; Escape leaves the filter alone.
  open_dates_sheet(state, DatesSheetMode::last);
  EXPECT_EQ(dates_sheet_slot()->count_text, "14");
  for (int i = 0; i < 3; ++i) sheets();
  sheets({UiHarness::key(SDLK_ESCAPE)});
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_TRUE(std::holds_alternative<R::Range>(current_project_filters(state).dates.value));
}

TEST_F(SheetsOnHarness, TheRadiusSliderPicksSnappedDistancesAndTheTypedOneIsStoredOnDone) {
  std::optional<double> pick;
  std::string text = "250 m";
  bool submit = false;
  double current = 250;
  Rect area;
  auto body = [&](Ui& ui) {
    area = ui.layout().bounds();
    radius_entry(ui, 560, current, pick, light_theme_colors.text_dim, light_theme_colors.danger, text, true, submit);
  };
  h.frame(body);
  h.frame(body);
  // The track runs from 9 to 512 − 9 points: its middle is 1 km, a quarter in is 100 m.
  const float track = 512 - 18;
  const std::pair<float, double> clicks[] = {{0.5f, 1000}, {0.25f, 100}, {0.0f, 10}, {1.0f, 100000}};
  for (auto [t, metres] : clicks) {
    pick.reset();
    click(Vec2(9 + t * track, 12), body);
    ASSERT_TRUE(pick) << t;
    EXPECT_EQ(*pick, metres) << t;
  }
  EXPECT_FALSE(submit);

  // The sheet: a typed distance is stored when confirmed, rounded and bounded.
  open_radius_sheet(state);
  EXPECT_EQ(radius_sheet_slot()->text, "250 m");
  for (int i = 0; i < 3; ++i) sheets();
  radius_sheet_slot()->text = "abc";
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(sheet_id(state.sheet), radius_sheet_id);  // "Done" is disabled
  radius_sheet_slot()->text = " 1,5KM ";
  sheets();
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(current_location_radius(state.settings), 1500);
}

}  // namespace
}  // namespace fotarium::app::ui
