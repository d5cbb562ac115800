// The toolbar row and its menus on a window-less toolkit: which line holds what, a click on
// a dropdown opens its menu and a second one closes it, and a row click applies and closes.
#include <gtest/gtest.h>

#include <functional>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/state/projects.h"
#include "app/ui/menus/top_bar.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "app/ui/toolbar/toolbar_row.h"
#include "app/ui/sheets/dates.h"
#include "app/ui/sheets/radius.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

constexpr float kRow = 34;        // a menu row
constexpr float kSeparator = 9;
constexpr float kHeading = 26;

class ToolbarOnHarness : public ::testing::Test {
 protected:
  ToolbarOnHarness() : h(false, Vec2(1700, 900)) {
    add_project(state, {"a.jpg", "b.jpg", "c.png", "d.mp4", "e.jpg"});
    core::MediaProject& p = state.library.projects.front();
    p.files[0].flag = core::Flag::Reject;
    p.files[2].flag = core::Flag::Reject;
    p.files[1].flag = core::Flag::Pick;
  }
  void frame(const std::function<void(Ui&)>& body, std::vector<kit::KeyEvent> keys = {}) {
    h.frame(body, std::move(keys));
  }
  void click(Vec2 at, const std::function<void(Ui&)>& body) {
    h.click(at, body);
    frame(body);  // a popup opened by the click is measured, then shown
  }
  // The centre of a menu row `offset` below the top of the popup under `button`.
  static Vec2 row_at(const Response& button, float offset) {
    return Vec2(button.rect.Min.x + 60, button.rect.Max.y + 4 + 6 + offset + kRow / 2);
  }
  UiHarness h;
  AppState state;
};

TEST_F(ToolbarOnHarness, TheSortDropdownOpensClosesAndItsRowsApplyAndClose) {
  Response button;
  kit::Id popup = 0;
  auto body = [&](Ui& ui) {
    popup = ui.make_id("sort-menu");
    button = sort_dropdown(ui, state, state.settings.library.ascending, state.settings.library.sort);
  };
  frame(body);
  frame(body);
  click(button.rect.GetCenter(), body);
  EXPECT_TRUE(h.ctx.popup_open(popup));
  click(button.rect.GetCenter(), body);
  EXPECT_FALSE(h.ctx.popup_open(popup));

  struct Case {
    float offset;
    core::SortKey sort;
    bool ascending;
  };
  const Case cases[] = {
      {2 * kRow, core::SortKey::Modified, true},                  // "Date Modified"
      {6 * kRow + kSeparator + kRow, core::SortKey::Modified, false},  // "Descending"
      {5 * kRow, core::SortKey::Rating, false},                   // a field keeps the direction
      {5 * kRow, core::SortKey::Rating, false},                   // the checked row again
      {6 * kRow + kSeparator, core::SortKey::Rating, true},       // "Ascending"
  };
  for (const Case& c : cases) {
    std::uint64_t revision = state.view_revision;
    state.settings_dirty_since.reset();
    click(button.rect.GetCenter(), body);
    ASSERT_TRUE(h.ctx.popup_open(popup));
    click(row_at(button, c.offset), body);
    EXPECT_FALSE(h.ctx.popup_open(popup)) << c.offset;
    EXPECT_EQ(state.settings.library.sort, c.sort) << c.offset;
    EXPECT_EQ(state.settings.library.ascending, c.ascending) << c.offset;
    EXPECT_EQ(state.view_revision, revision + 1) << c.offset;
    EXPECT_TRUE(state.settings_dirty_since) << c.offset;
  }
}

TEST_F(ToolbarOnHarness, GroupingByPlaceBringsTheRadiusButtonAndItsPresetsStoreTheRadius) {
  Response group, radius;
  auto body = [&](Ui& ui) {
    ui.child(kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      group = group_dropdown(row, state, state.settings.library.group);
      radius = radius_dropdown(row, state, state.settings.library.group);
    });
  };
  frame(body);
  frame(body);
  EXPECT_EQ(radius.rect.GetWidth(), 0);
  EXPECT_TRUE(current_view_files(state)->groups.empty());
  // Menu order: None, Day, Month, Kind, Location, Folder, Rating.
  const std::pair<int, core::GroupBy> rows[] = {
      {5, core::GroupBy::Folder}, {6, core::GroupBy::Rating}, {1, core::GroupBy::Day}, {4, core::GroupBy::Location}};
  for (auto [index, want] : rows) {
    click(group.rect.GetCenter(), body);
    click(row_at(group, static_cast<float>(index) * kRow), body);
    EXPECT_EQ(state.settings.library.group, want) << index;
    // The view is grouped again in the next evaluation.
    EXPECT_FALSE(current_view_files(state)->groups.empty()) << index;
  }
  EXPECT_GT(radius.rect.GetWidth(), 0);
  // "1 km" is the fifth preset; "Custom…" opens the Location Radius sheet.
  click(radius.rect.GetCenter(), body);
  click(row_at(radius, 4 * kRow), body);
  EXPECT_EQ(current_location_radius(state.settings), 1000);
  click(radius.rect.GetCenter(), body);
  click(row_at(radius, 8 * kRow + kSeparator), body);
  EXPECT_EQ(sheet_id(state.sheet), radius_sheet_id);
  ASSERT_TRUE(radius_text_slot());
  EXPECT_EQ(*radius_text_slot(), "1 km");
}

TEST_F(ToolbarOnHarness, TheRowWrapsBelowItsThresholdsAndTakesNoRoomWithoutAProject) {
  auto height_at = [&](float width) {
    Rect drawn;
    auto body = [&](Ui& ui) {
      drawn = ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& c) { toolbar_row(c, state); });
    };
    frame(body);
    frame(body);
    return drawn.GetHeight();
  };
  EXPECT_FLOAT_EQ(height_at(1250), 44);
  EXPECT_GT(height_at(1249), 44 + 8);
  EXPECT_GT(height_at(600), height_at(1100));  // the menus too go to the second line
  state.settings.library.group = core::GroupBy::Location;
  EXPECT_GT(height_at(1489), 44 + 8);
  EXPECT_FLOAT_EQ(height_at(1490), 44);
  state.current_project = "gone";
  EXPECT_FLOAT_EQ(height_at(1490), 0);
  state.current_project.reset();
  EXPECT_FLOAT_EQ(height_at(1490), 0);
}

TEST_F(ToolbarOnHarness, TheKindChoiceStoresTheKindAndTheViewFollows) {
  Rect row;
  auto body = [&](Ui& ui) {
    row = ui.child(kit::Direction::top_down, Vec2(1300, 0), [&](Ui& c) { toolbar_row(c, state); });
  };
  frame(body);
  frame(body);
  EXPECT_EQ(current_view_files(state)->positions.size(), 5u);
  std::array<SegmentedOption, 3> options = kind_options(state);
  EXPECT_EQ(options[0].second, "5");
  EXPECT_EQ(options[1].second, "4");
  EXPECT_EQ(options[2].second, "1");
  // "Videos" is the third segment: past the first two and the frame's 2-point inset.
  float x = row.Min.x + 2;
  for (std::size_t i = 0; i < 2; ++i) {
    x += kit::text_size(h.ctx.fonts(), kit::FontFamily::semibold, 14, options[i].label).x +
         kit::text_size(h.ctx.fonts(), kit::FontFamily::text, 14, options[i].second).x + 30;
  }
  click(Vec2(x + 20, row.Min.y + 22), body);
  EXPECT_EQ(current_project_filters(state).kind, core::KindFilter::Videos);
  EXPECT_EQ(current_view_files(state)->positions.size(), 1u);
}

TEST_F(ToolbarOnHarness, TheFlagMenuFiltersRejectsAndOffersToMoveThemToTheTrash) {
  Response button;
  auto body = [&](Ui& ui) {
    core::ProjectFilters f = current_project_filters(state);
    button = dropdown_button(ui, 35, "", "Flags", false);
    toolbar_popup(ui, button, "flag-filter", flag_menu_width, [&](Ui& menu) {
      flag_filter_menu(menu, state, *current_view_files(state), f.cull, f.min_rating);
    });
  };
  frame(body);
  frame(body);
  // Heading, "Any Flag", "Picks", then "Rejects".
  click(button.rect.GetCenter(), body);
  click(row_at(button, kHeading + 2 * kRow), body);
  EXPECT_EQ(current_project_filters(state).cull, core::CullFilter::Rejects);
  EXPECT_EQ(current_view_files(state)->positions.size(), 2u);
  // The Trash row: after the flags, the stars heading, "Any Rating" and five star rows.
  click(button.rect.GetCenter(), body);
  float trash = kHeading + 4 * kRow + kSeparator + kHeading + 6 * kRow + kSeparator;
  click(row_at(button, trash), body);
  EXPECT_EQ(sheet_name(state.sheet), "TrashRejects");
  const auto& files = state.library.projects.front().files;
  EXPECT_EQ(sheet_file_ids(state.sheet), (std::vector<std::string>{files[0].id, files[2].id}));
  EXPECT_EQ(current_project_filters(state).cull, core::CullFilter::Rejects);
}

TEST_F(ToolbarOnHarness, TheDateMenuOpensTheDatesSheetInEitherMode) {
  Response button;
  auto body = [&](Ui& ui) {
    button = dropdown_button(ui, 12, "", "Any Date", false);
    toolbar_popup(ui, button, "date-filter", date_menu_width,
                  [&](Ui& menu) { date_filter_menu(menu, state, current_project_filters(state).dates); });
  };
  frame(body);
  frame(body);
  // Heading, "Any Date", eight presets: "Last 7 Days" is the fourth.
  click(button.rect.GetCenter(), body);
  click(row_at(button, kHeading + 4 * kRow), body);
  EXPECT_EQ(current_project_filters(state).dates,
            (core::DateRange{core::DateRange::Last{7, core::DateUnit::Days}}));
  click(button.rect.GetCenter(), body);
  click(row_at(button, kHeading + 9 * kRow + kSeparator), body);
  EXPECT_EQ(sheet_name(state.sheet), "Dates");
  ASSERT_TRUE(dates_form_slot());
  EXPECT_FALSE(std::get<sheet::Dates>(state.sheet).range);
  EXPECT_EQ(dates_form_slot()->count_text, "7");
  click(button.rect.GetCenter(), body);
  click(row_at(button, kHeading + 10 * kRow + kSeparator), body);
  EXPECT_TRUE(std::get<sheet::Dates>(state.sheet).range);
}

TEST_F(ToolbarOnHarness, TheFormatsMenuAddsAndRemovesExtensionsInOrder) {
  Response button;
  auto body = [&](Ui& ui) {
    core::ProjectFilters f = current_project_filters(state);
    button = dropdown_button(ui, 50, "", "All Formats", false);
    toolbar_popup(ui, button, "format-filter", format_menu_width,
                  [&](Ui& menu) { format_filter_menu(menu, state, *current_view_files(state), f.types); });
  };
  frame(body);
  frame(body);
  // "All Formats", then Images: JPG (3), PNG (1); then Videos: MP4 (1).
  float jpg = kRow + kSeparator + kHeading;
  float png = jpg + kRow;
  for (float row : {jpg, png}) {
    click(button.rect.GetCenter(), body);
    click(row_at(button, row), body);
  }
  EXPECT_EQ(current_project_filters(state).types, (std::vector<std::string>{"jpg", "png"}));
  click(button.rect.GetCenter(), body);
  click(row_at(button, jpg), body);
  EXPECT_EQ(current_project_filters(state).types, (std::vector<std::string>{"png"}));
  click(button.rect.GetCenter(), body);
  click(row_at(button, 0), body);
  EXPECT_TRUE(current_project_filters(state).types.empty());
  EXPECT_FALSE(state.settings.library.filters.contains("p1"));
}

TEST_F(ToolbarOnHarness, AFilterThePresetsDoNotNameShowsAsACheckedRowThatChangesNothing) {
  using R = core::DateRange;
  change_project_filters(state, [](core::ProjectFilters& f) { f.dates = R{R::Last{10, core::DateUnit::Days}}; });
  Response button;
  auto body = [&](Ui& ui) {
    button = dropdown_button(ui, 12, "", "Last 10 Days", true);
    toolbar_popup(ui, button, "date-filter", date_menu_width,
                  [&](Ui& menu) { date_filter_menu(menu, state, current_project_filters(state).dates); });
  };
  frame(body);
  frame(body);
  std::uint64_t revision = state.view_revision;
  click(button.rect.GetCenter(), body);
  click(row_at(button, kHeading + 9 * kRow), body);  // the extra row after the presets
  EXPECT_EQ(current_project_filters(state).dates, (R{R::Last{10, core::DateUnit::Days}}));
  EXPECT_EQ(state.view_revision, revision);
  // The two sheet rows moved down by one row.
  click(button.rect.GetCenter(), body);
  click(row_at(button, kHeading + 10 * kRow + kSeparator), body);
  EXPECT_EQ(sheet_name(state.sheet), "Dates");
  EXPECT_EQ(dates_form_slot()->count_text, "10");
  // "Any Date" clears it, and the entry leaves the stored map.
  state.sheet = sheet::None{};
  click(button.rect.GetCenter(), body);
  click(row_at(button, kHeading), body);
  EXPECT_FALSE(state.settings.library.filters.contains("p1"));
}

TEST_F(ToolbarOnHarness, TheUploadRowsAreExclusiveAndOnlyTheNearbyRowSetsNearby) {
  Response button;
  auto body = [&](Ui& ui) {
    button = dropdown_button(ui, 53, "", "velporas.com", false);
    toolbar_popup(ui, button, "upload-filter", upload_menu_width, [&](Ui& menu) {
      upload_filter_menu(menu, state, *current_view_files(state), current_project_filters(state));
    });
  };
  frame(body);
  frame(body);
  struct Case {
    int row;
    std::optional<bool> uploaded;
    bool nearby;
  };
  const Case cases[] = {{2, true, true}, {1, true, false}, {2, true, true}, {3, false, false},
                        {2, true, true}, {0, std::nullopt, false}};
  for (const Case& c : cases) {
    click(button.rect.GetCenter(), body);
    click(row_at(button, static_cast<float>(c.row) * kRow), body);
    core::ProjectFilters f = current_project_filters(state);
    EXPECT_EQ(f.uploaded, c.uploaded) << c.row;
    EXPECT_EQ(f.nearby, c.nearby) << c.row;
  }
  // Resting on the Nearby row shows what it adds.
  click(button.rect.GetCenter(), body);
  h.move_to(row_at(button, 2 * kRow));
  frame(body);
  h.time += 1;
  frame(body);
  ASSERT_TRUE(h.ctx.shown_tooltip());
  EXPECT_EQ(*h.ctx.shown_tooltip(), "Also the photos and videos taken within 250 m of an uploaded one");
}

class NoMenus : public MainMenuHost {
 public:
  MainMenuFacts main_menu_facts() override { return {}; }
  void run_menu_action(MenuAction) override {}
  void send_smaller_menu(Ui&) override {}
  void upload_menu_item(Ui&, bool) override {}
};

TEST_F(ToolbarOnHarness, TheSearchFieldFiltersAsTypedTakesCtrlFAndEscapeEmptiesIt) {
  NoMenus menus;
  auto body = [&](Ui& ui) { top_bar_tools(ui, state, menus, 240, false); };
  frame(body);
  state.focus_search_requested = true;
  frame(body);
  EXPECT_FALSE(state.focus_search_requested);
  frame(body);
  EXPECT_EQ(h.ctx.interaction().focused(), library_search_id);
  std::uint64_t revision = state.view_revision;
  frame(body);  // nothing typed: the view stays
  EXPECT_EQ(state.view_revision, revision);
  kit::KeyEvent typed;
  typed.pressed = true;
  typed.text = "b";
  frame(body, {typed});
  EXPECT_EQ(state.search, "b");
  EXPECT_EQ(state.view_revision, revision + 1);
  EXPECT_EQ(current_view_files(state)->positions.size(), 1u);
  frame(body, {UiHarness::key(SDLK_ESCAPE)});
  EXPECT_EQ(state.search, "");
  EXPECT_NE(h.ctx.interaction().focused(), library_search_id);
  EXPECT_EQ(current_view_files(state)->positions.size(), 5u);
}

TEST_F(ToolbarOnHarness, TheInspectorToggleAndTheToolsWithAndWithoutAProject) {
  NoMenus menus;
  for (bool compact : {false, true}) {
    auto body = [&](Ui& ui) { top_bar_tools(ui, state, menus, 240, compact); };
    frame(body);
    frame(body);
    // From the right: search (240), the inspector toggle (40) 6 points to its left.
    float right = 1700;
    Vec2 inspector(right - 240 - 6 - 20, 22);
    bool shown = state.settings.window.inspector_shown;
    click(inspector, body);
    EXPECT_EQ(state.settings.window.inspector_shown, !shown) << compact;
    EXPECT_TRUE(state.settings_dirty_since) << compact;
  }
}

TEST_F(ToolbarOnHarness, TheCompactToolsNeedAProjectButTheVideoEditorDoesNot) {
  NoMenus menus;
  auto body = [&](Ui& ui) { top_bar_tools(ui, state, menus, 240, true); };
  // From the right: search, inspector, More, a 4-point gap, then the three 40-point tools.
  const Vec2 send(1338, 22), reel(1292, 22), editor(1246, 22);
  state.current_project.reset();
  frame(body);
  frame(body);
  click(reel, body);
  EXPECT_FALSE(sheet_open(state.sheet));
  click(send, body);
  EXPECT_FALSE(h.ctx.any_popup_open());
  click(editor, body);
  ASSERT_TRUE(state.video_editor.edit_open());
  EXPECT_EQ(state.video_editor.edit->name, "Untitled project");
  // With a project the reel sheet replaces whatever sheet was open, and Make Smaller opens
  // its menu from the icon.
  state.current_project = "p1";
  open_dates_sheet(state, DatesSheetMode::range);
  click(reel, body);
  EXPECT_EQ(sheet_id(state.sheet), "reel");
  click(send, body);
  EXPECT_TRUE(h.ctx.any_popup_open());
  click(send, body);
  EXPECT_FALSE(h.ctx.any_popup_open());
  click(editor, body);
  EXPECT_EQ(state.video_editor.edit->name, "Holiday");
}

}  // namespace
}  // namespace fotarium::app::ui
