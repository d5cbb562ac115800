// The dates sheet: what the typed form means, the form it opens with, and the sheet on a
// window-less toolkit (its buttons, what "Show" stores, and how it closes).
#include <gtest/gtest.h>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/sheets/dates.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/toolbar/toolbar_choices.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "app/ui/widgets/buttons.h"
#include "core/text/dates.h"

namespace fotarium::app::ui {
namespace {

using core::DateUnit;
using R = core::DateRange;
using testing::UiHarness;

// The typed day against Python's datetime.date(y, m, d) on texts of the ISO form
// (len 4-2-2 digits), generated with python3 and kept here.
TEST(DatesSheet, TypedDaysAreTheIsoFormOfDaysThatExist) {
  const std::pair<const char*, bool> cases[] = {
      {"1900-02-29", false}, {"2000-02-29", true},  {"2024-02-29", true},  {"2026-02-30", false},
      {"2026-02-28", true},  {"2100-02-29", false}, {"2400-02-29", true},  {"2026-04-31", false},
      {"2026-12-31", true},  {"2026-13-01", false}, {"2026-00-10", false}, {"2026-06-00", false},
      {"0000-01-01", false}, {"0001-01-01", true},  {"9999-12-31", true},
      // Other spellings are refused: the sheet's sentence shows the one it reads.
      {"2026-6-5", false}, {"2026-06-5", false}, {"26-06-15", false}, {"2026/06/15", false},
      {"+2026-06-15", false}, {"2026-06-15T00", false}, {"20260615", false}, {"２０２６-06-15", false},
  };
  for (auto [text, valid] : cases) EXPECT_EQ(parse_typed_day(text).has_value(), valid) << text;
  EXPECT_EQ(parse_typed_day("2024-02-29"), (core::IsoDate{2024, 2, 29}));
}

TEST(DatesSheet, TypedValuesGiveAFilterOrTheSentenceThatSaysWhatIsWrong) {
  struct Case {
    bool custom_range;
    const char* from;
    const char* until;
    const char* count;
    std::uint8_t unit;
    std::string want;  // the result line's text
  };
  const Case cases[] = {
      {true, "", "", "", 0, "Type a first day, a last day or both."},
      {true, "  ", "\t", "", 0, "Type a first day, a last day or both."},
      {true, "2026-10-03", "", "", 0, "Shows: From 3 Oct 2026"},
      {true, "", "2026-10-03", "", 0, "Shows: Until 3 Oct 2026"},
      {true, " 2026-10-16 ", "2026-10-03", "", 0, "Shows: 3 Oct – 16 Oct 2026"},
      {true, "2024-02-29", "2024-02-29", "", 0, "Shows: 29 Feb 2024"},
      {true, "2026-02-30", "", "", 0, "“2026-02-30” isn’t a date. Type it as 2026-06-15."},
      {true, "2026-02-29", "", "", 0, "“2026-02-29” isn’t a date. Type it as 2026-06-15."},
      {true, " 2026-6-5 ", "", "", 0, "“2026-6-5” isn’t a date. Type it as 2026-06-15."},
      {true, "3.10.2026", "", "", 0, "“3.10.2026” isn’t a date. Type it as 2026-06-15."},
      {true, "2026--10-03", "", "", 0, "“2026--10-03” isn’t a date. Type it as 2026-06-15."},
      // The first day is tested first.
      {true, "soon", "later", "", 0, "“soon” isn’t a date. Type it as 2026-06-15."},
      {true, "2026-10-03", "later", "", 0, "“later” isn’t a date. Type it as 2026-06-15."},
      {false, "", "", "14", 0, "Shows: Last 14 Days"},
      {false, "", "", "1", 0, "Shows: Last 1 Day"},
      {false, "", "", " +3 ", 1, "Shows: Last 3 Weeks"},
      {false, "", "", "0000000014", 0, "Shows: Last 14 Days"},
      {false, "", "", "36500", 0, "Shows: Last 36,500 Days"},
      {false, "", "", "5200", 1, "Shows: Last 5,200 Weeks"},
      {false, "", "", "1200", 2, "Shows: Last 1,200 Months"},
      {false, "", "", "0", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "-3", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "+", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "-", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "12a", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "1.5", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "36501", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "4294967296", 0, "Type a number from 1 to 36,500."},  // 2^32 does not fit
      {false, "", "", "99999999999", 0, "Type a number from 1 to 36,500."},
      {false, "", "", "5201", 1, "Type a number from 1 to 5,200."},
      {false, "", "", "1201", 2, "Type a number from 1 to 1,200."},
  };
  for (const Case& c : cases) {
    DatesForm form{c.count, c.unit, c.from, c.until};
    auto result = dates_form_result(form, c.custom_range);
    std::string line = result ? "Shows: " + core::date_range_label(*result) : result.error();
    EXPECT_EQ(line, c.want) << c.from << "|" << c.until << "|" << c.count;
  }
  // A range typed the wrong way round is kept as typed.
  auto reversed = dates_form_result(DatesForm{"", 0, "2026-10-16", "2026-10-03"}, true);
  ASSERT_TRUE(reversed);
  EXPECT_EQ(*reversed, (R{R::Range{core::IsoDate{2026, 10, 16}, core::IsoDate{2026, 10, 3}}}));
}

TEST(DatesSheet, TheFormStartsFromTheProjectsFilter) {
  DatesForm last = dates_form_start(R{R::Last{9, DateUnit::Months}}, "2026-06-15");
  EXPECT_EQ(last.count_text, "9");
  EXPECT_EQ(last.unit, 2);
  EXPECT_EQ(last.from_text + last.until_text, "");
  DatesForm range = dates_form_start(R{R::Range{core::IsoDate{2026, 6, 5}, std::nullopt}}, "2026-06-15");
  EXPECT_EQ(range.from_text, "2026-06-05");
  EXPECT_EQ(range.until_text, "");
  EXPECT_EQ(range.count_text, "14");
  for (const R& other : {R{R::Any{}}, R{R::ThisWeek{}}, R{R::Last24Hours{}}}) {
    DatesForm form = dates_form_start(other, "2026-06-15");
    EXPECT_EQ(form.count_text, "14");
    EXPECT_EQ(form.unit, 0);
    EXPECT_EQ(form.from_text, "");
    EXPECT_EQ(form.until_text, "2026-06-15");
  }
}

TEST(DatesSheet, TodayIsTheLocalCalendarDayNearMidnight) {
  // 2026-06-14 23:30 local and 2026-06-15 00:10 local: the wall clock decides, not UTC.
  constexpr double day = 86400000.0;
  double june_15 = 20619 * day;  // days from 1970-01-01 to 2026-06-15
  EXPECT_EQ(day_text_of_local_ms(june_15 - 30 * 60000.0), "2026-06-14");
  EXPECT_EQ(day_text_of_local_ms(june_15 + 10 * 60000.0), "2026-06-15");
  EXPECT_EQ(day_text_of_local_ms(0), "1970-01-01");
}

class DatesSheetOnHarness : public ::testing::Test {
 protected:
  DatesSheetOnHarness() { add_project(state, {"a.jpg", "b.mp4"}); }
  void TearDown() override { dates_form_slot().reset(); }
  // One frame of whatever dates sheet is open.
  void sheets(std::vector<kit::KeyEvent> keys = {}) {
    h.raw_frame([&](kit::Context& c) {
      if (const auto* dates = std::get_if<sheet::Dates>(&state.sheet)) dates_sheet(state, c, dates->range);
    }, std::move(keys));
  }
  UiHarness h;
  AppState state;
};

TEST_F(DatesSheetOnHarness, TodayFillsTheLocalDayAndClearShowsOnlyWithText) {
  DatesForm form;
  auto body = [&](Ui& ui) {
    date_range_body(ui, 560, form, true, light_theme_colors.text_dim, light_theme_colors.danger);
  };
  h.frame(body);
  h.frame(body);
  // The first row: the 60-point caption, the 160-point field, "Today", then "Clear".
  float today_w = measure_button_label(h.ctx.fonts(), no_icon, "Today", ButtonLook::quiet);
  Vec2 today(60 + 8 + 160 + 8 + today_w / 2, 18);
  std::string before = day_text_of_local_ms(core::now_local_ms());
  h.click(today, body);
  std::string after = day_text_of_local_ms(core::now_local_ms());
  EXPECT_TRUE(form.from_text == before || form.from_text == after) << form.from_text;
  EXPECT_TRUE(dates_form_result(form, true).has_value());
  Vec2 clear(today.x + today_w / 2 + 8 + 10, 18);
  h.click(clear, body);
  EXPECT_EQ(form.from_text, "");
  // With the field empty there is no "Clear": the same click reaches nothing.
  form.until_text = "2026-10-03";
  h.click(clear, body);
  EXPECT_EQ(form.until_text, "2026-10-03");
  EXPECT_EQ(form.from_text, "");
}

TEST_F(DatesSheetOnHarness, ShowStoresOnlyAFilterAndEveryWayOutClosesAndForgetsTheForm) {
  open_dates_sheet(state, DatesSheetMode::range);
  for (int i = 0; i < 3; ++i) sheets();
  // Nothing typed: "Show" is disabled, so Enter confirms nothing.
  dates_form_slot()->until_text = "";
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_EQ(sheet_name(state.sheet), "Dates");
  EXPECT_FALSE(state.settings.library.filters.contains("p1"));
  dates_form_slot()->until_text = "2026-10-16";
  dates_form_slot()->from_text = "2026-10-03";
  sheets();
  std::uint64_t revision = state.view_revision;
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_FALSE(dates_form_slot());
  EXPECT_EQ(current_project_filters(state).dates,
            (R{R::Range{core::IsoDate{2026, 10, 3}, core::IsoDate{2026, 10, 16}}}));
  EXPECT_EQ(state.view_revision, revision + 1);
  EXPECT_TRUE(state.settings_dirty_since.has_value());

  // Reopened on that range, the fields show its days.
  open_dates_sheet(state, DatesSheetMode::range);
  EXPECT_EQ(dates_form_slot()->from_text, "2026-10-03");
  EXPECT_EQ(dates_form_slot()->until_text, "2026-10-16");

  // The last-N kind on a range offers 14 days; Escape, and a click on the backdrop, leave
  // the filter alone.
  for (bool escape : {true, false}) {
    open_dates_sheet(state, DatesSheetMode::last);
    EXPECT_EQ(dates_form_slot()->count_text, "14");
    for (int i = 0; i < 3; ++i) sheets();
    dates_form_slot()->count_text = "30";
    if (escape) {
      sheets({UiHarness::key(SDLK_ESCAPE)});
    } else {
      h.move_to(Vec2(3, 3));
      sheets();
      h.press();
      sheets();
      h.release();
      sheets();
    }
    EXPECT_FALSE(sheet_open(state.sheet)) << escape;
    EXPECT_FALSE(dates_form_slot()) << escape;
    EXPECT_TRUE(std::holds_alternative<R::Range>(current_project_filters(state).dates.value)) << escape;
  }
}

TEST_F(DatesSheetOnHarness, TheLastKindStoresItsCountAndWithoutAProjectNothingIsStored) {
  open_dates_sheet(state, DatesSheetMode::last);
  for (int i = 0; i < 3; ++i) sheets();
  dates_form_slot()->count_text = " +3 ";
  dates_form_slot()->unit = 1;
  sheets();
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(current_project_filters(state).dates, (R{R::Last{3, DateUnit::Weeks}}));

  auto settings_before = state.settings.library.filters;
  state.current_project.reset();
  state.sheet = sheet::Dates{true};
  for (int i = 0; i < 3; ++i) sheets();
  ASSERT_TRUE(dates_form_slot());
  dates_form_slot()->from_text = "2026-01-01";
  sheets();
  sheets({UiHarness::key(SDLK_RETURN)});
  EXPECT_FALSE(sheet_open(state.sheet));
  EXPECT_EQ(state.settings.library.filters, settings_before);
}

}  // namespace
}  // namespace fotarium::app::ui
