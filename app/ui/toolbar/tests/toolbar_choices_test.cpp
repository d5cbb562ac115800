// The toolbar's rules without drawing: width conditions, the place radius, and what the
// choices store.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/ui/toolbar/toolbar_choices.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {
namespace {

TEST(ToolbarFit, ThresholdsCountAnEqualWidthAsFittingAndGroupingByPlaceRaisesThem) {
  struct Case {
    float available;
    core::GroupBy group;
    ToolbarFit fit;
  };
  // The kind choice is 300 wide: the right group needs 440, the menus 772 (1012 with the
  // Radius button), one line 1250 (1490).
  const Case cases[] = {
      {439.9f, core::GroupBy::None, {false, false, false}},
      {440, core::GroupBy::None, {true, false, false}},
      {771, core::GroupBy::None, {true, false, false}},
      {772, core::GroupBy::None, {true, true, false}},
      {1249, core::GroupBy::None, {true, true, false}},
      {1250, core::GroupBy::None, {true, true, true}},
      {1250, core::GroupBy::Location, {true, true, false}},
      {1011, core::GroupBy::Location, {true, false, false}},
      {1012, core::GroupBy::Location, {true, true, false}},
      {1489, core::GroupBy::Location, {true, true, false}},
      {1490, core::GroupBy::Location, {true, true, true}},
      {1490, core::GroupBy::Day, {true, true, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolbar_fit(c.available, 300, c.group), c.fit) << c.available << " " << core::to_string(c.group);
  }
  EXPECT_EQ(toolbar_wide_threshold(core::GroupBy::Location), 1490);
  EXPECT_EQ(toolbar_wide_threshold(core::GroupBy::Rating), 1250);
  // A very wide kind choice (long counts) pushes the group off the first line however
  // wide the row is otherwise.
  EXPECT_EQ(toolbar_fit(1300, 1200, core::GroupBy::None), (ToolbarFit{false, false, true}));
}

TEST(PlaceRadius, TheStoredValueIsRoundedAndBoundedAndShownWithTiesToEven) {
  struct Stored {
    std::optional<core::Json> value;
    double radius;
    std::string text;
  };
  const Stored stored[] = {
      {std::nullopt, 250, "250 m"},
      {core::Json("far"), 250, "250 m"},
      {core::Json(nullptr), 250, "250 m"},
      {core::Json(1250), 1250, "1.2 km"},
      {core::Json(1500), 1500, "1.5 km"},
      {core::Json(2000), 2000, "2 km"},
      {core::Json(250000), 100000, "100 km"},
      {core::Json(3), 10, "10 m"},
      {core::Json(749.6), 750, "750 m"},
      {core::Json(749.5), 750, "750 m"},  // halves away from zero
      {core::Json(-40), 10, "10 m"},
  };
  for (const Stored& s : stored) {
    core::Settings settings;
    if (s.value) settings.extra["locationRadius"] = *s.value;
    double radius = current_location_radius(settings);
    EXPECT_EQ(radius, s.radius) << s.text;
    EXPECT_EQ(core::format_distance(radius), s.text);
  }
  // Python's Decimal(m / 1000).quantize(Decimal("0.1"), ROUND_HALF_EVEN) on whole metres.
  const std::pair<double, const char*> texts[] = {
      {999, "999 m"},     {999.4, "999 m"},    {1000, "1 km"},      {1050, "1.0 km"},   {1051, "1.1 km"},
      {1150, "1.2 km"},   {1250, "1.2 km"},    {1350, "1.4 km"},    {1450, "1.4 km"},   {1960, "2.0 km"},
      {12345, "12.3 km"}, {12350, "12.4 km"},  {12450, "12.4 km"},  {10000, "10 km"},   {50, "50 m"},
  };
  for (auto [metres, text] : texts) EXPECT_EQ(core::format_distance(metres), text) << metres;
  std::vector<std::string> presets;
  for (double p : radius_presets) presets.push_back(core::format_distance(p));
  EXPECT_EQ(presets, (std::vector<std::string>{"50 m", "100 m", "250 m", "500 m", "1 km", "2 km", "5 km", "10 km"}));
}

class ToolbarChoices : public ::testing::Test {
 protected:
  void SetUp() override {
    add_project(state, {"a.jpg", "b.png", "c.mp4"});
    core::MediaProject other;
    other.id = "p2";
    other.name = "Other";
    state.library.projects.push_back(other);
    core::ProjectFilters theirs;
    theirs.min_rating = 4;
    core::set_project_filters(state.settings.library.filters, "p2", theirs);
  }
  // Every choice advances the view once and marks the settings changed.
  void expect_stored(const std::string& what) {
    EXPECT_EQ(state.view_revision, revision + 1) << what;
    EXPECT_TRUE(state.settings_dirty_since.has_value()) << what;
    revision = state.view_revision;
    state.settings_dirty_since.reset();
  }
  AppState state;
  std::uint64_t revision = state.view_revision;
};

TEST_F(ToolbarChoices, EveryChoiceStoresAdvancesTheViewAndMarksTheSettingsEvenWhenUnchanged) {
  choose_sort(state, core::SortKey::Modified);
  expect_stored("sort");
  choose_sort(state, core::SortKey::Modified);
  expect_stored("same sort");
  choose_ascending(state, false);
  expect_stored("descending");
  EXPECT_EQ(state.settings.library.sort, core::SortKey::Modified);
  EXPECT_FALSE(state.settings.library.ascending);
  std::string text = core::settings_to_text(state.settings);
  EXPECT_NE(text.find("\"sort\": \"modified\""), std::string::npos);
  EXPECT_NE(text.find("\"ascending\": false"), std::string::npos);
  choose_group(state, core::GroupBy::Location);
  expect_stored("group");
  choose_radius(state, 1250);
  expect_stored("radius");
  EXPECT_EQ(current_location_radius(state.settings), 1250);
  choose_radius(state, 3);
  EXPECT_EQ(current_location_radius(state.settings), 10);
}

TEST_F(ToolbarChoices, FiltersChangeOnlyTheCurrentProjectAndDefaultsLeaveTheMap) {
  const core::ProjectFilters theirs = state.settings.library.filters.at("p2");
  change_project_filters(state, [](core::ProjectFilters& f) { f.kind = core::KindFilter::Videos; });
  expect_stored("kind");
  ASSERT_TRUE(state.settings.library.filters.contains("p1"));
  core::ProjectFilters mine = state.settings.library.filters.at("p1");
  core::ProjectFilters want;
  want.kind = core::KindFilter::Videos;
  EXPECT_EQ(mine, want);
  EXPECT_EQ(state.settings.library.filters.at("p2"), theirs);
  // The same value again still counts as a choice.
  change_project_filters(state, [](core::ProjectFilters& f) { f.kind = core::KindFilter::Videos; });
  expect_stored("same kind");
  // Back at the defaults, the project's entry is dropped from what is stored.
  change_project_filters(state, [](core::ProjectFilters& f) { f.kind = core::KindFilter::All; });
  expect_stored("all");
  EXPECT_FALSE(state.settings.library.filters.contains("p1"));
  // Without a current project nothing is stored.
  state.current_project.reset();
  change_project_filters(state, [](core::ProjectFilters& f) { f.favorites_only = true; });
  EXPECT_EQ(state.view_revision, revision);
  EXPECT_EQ(state.settings.library.filters.size(), 1u);
}

TEST(FilterLabels, RowsOfTheFilterMenus) {
  EXPECT_EQ(format_row_label("jpg", 1204), "JPG (1,204)");
  EXPECT_EQ(format_row_label("", 3), "No extension (3)");
  EXPECT_EQ(format_row_label("heic", 1000), "HEIC (1,000)");
  EXPECT_EQ(upload_row_label(false, 4), "On velporas.com (4)");
  EXPECT_EQ(upload_row_label(true, 12345), "On velporas.com + Nearby (12,345)");
  EXPECT_EQ(nearby_tooltip(), "Also the photos and videos taken within 250 m of an uploaded one");
  EXPECT_EQ(nearby_note(), "+ Nearby: also the photos and videos taken within 250 m of an uploaded one.");
  std::vector<std::string> types;
  toggle_type(types, "jpg");
  toggle_type(types, "png");
  EXPECT_EQ(types, (std::vector<std::string>{"jpg", "png"}));
  toggle_type(types, "jpg");
  EXPECT_EQ(types, (std::vector<std::string>{"png"}));
  toggle_type(types, "");
  EXPECT_EQ(types, (std::vector<std::string>{"png", ""}));
  using R = core::DateRange;
  EXPECT_FALSE(date_filter_active(R{}));
  EXPECT_FALSE(date_filter_active(R{R::Range{}}));
  EXPECT_TRUE(date_filter_active(R{R::Range{core::IsoDate{2026, 1, 1}, std::nullopt}}));
  EXPECT_TRUE(is_date_preset(R{R::Last{30, core::DateUnit::Days}}));
  EXPECT_FALSE(is_date_preset(R{R::Last{7, core::DateUnit::Weeks}}));
  EXPECT_FALSE(is_date_preset(R{R::Last{10, core::DateUnit::Days}}));
}

}  // namespace
}  // namespace fotarium::app::ui

namespace fotarium::app::ui {
namespace {

TEST(FilterBarTexts, TheFormatsButtonNamesTheFirstThreeInByteOrder) {
  struct Case {
    std::vector<std::string> types;
    std::string label;
  };
  const Case cases[] = {
      {{}, "All Formats"},
      {{""}, "No extension"},
      {{"png", "jpg"}, "JPG, PNG"},
      {{"raf", "png", "mov", "jpg"}, "JPG, MOV, PNG, \u2026"},
      {{"tif", "raf", "png", "mov", "jpg"}, "JPG, MOV, PNG, \u2026"},
      {{"jpg", "", "heic"}, "No extension, HEIC, JPG"},
      {{"mp4", "m4v", "3gp"}, "3GP, M4V, MP4"},
      // Byte order, not letter order: a non-ASCII extension sorts after the plain ones.
      {{"\xC3\xA9xt", "zip", "avi"}, "AVI, ZIP, \xC3\x89XT"},
  };
  for (const Case& c : cases) EXPECT_EQ(formats_filter_label(c.types), c.label) << c.label;
}

TEST(FilterBarTexts, TheFlagsTooltipSaysWhatIsShownOnceSomethingIsChosen) {
  using CF = core::CullFilter;
  struct Case {
    std::optional<CF> cull;
    std::optional<std::uint8_t> rating;
    std::string tooltip;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Show only picks, rejects or rated photos"},
      {CF::Picks, 3, "Showing picks with 3 stars or more"},
      {CF::Rejects, std::nullopt, "Showing rejects"},
      {CF::Unflagged, 5, "Showing unflagged photos with 5 stars"},
      {std::nullopt, 1, "Showing photos with 1 star or more"},
  };
  for (const Case& c : cases) EXPECT_EQ(flags_filter_tooltip(c.cull, c.rating), c.tooltip);
}

TEST(FilterBarTexts, TheUploadButtonFollowsUploadedAndNearby) {
  struct Case {
    std::optional<bool> uploaded;
    bool nearby;
    UploadFilterTexts texts;
  };
  const Case cases[] = {
      {std::nullopt, false, {"velporas.com", "Show only what is, or isn\u2019t yet, on velporas.com"}},
      {std::nullopt, true, {"velporas.com", "Show only what is, or isn\u2019t yet, on velporas.com"}},
      {false, false, {"Not Uploaded Yet", "Showing photos and videos that aren\u2019t on velporas.com yet"}},
      {true, false, {"On velporas.com", "Showing photos and videos you already uploaded to velporas.com"}},
      {true, true,
       {"On velporas.com + Nearby", "Showing photos and videos you already uploaded to velporas.com. Also the photos "
                                    "and videos taken within 250 m of an uploaded one"}},
  };
  for (const Case& c : cases) {
    core::ProjectFilters f;
    f.uploaded = c.uploaded;
    f.nearby = c.nearby;
    EXPECT_EQ(upload_filter_texts(f), c.texts) << c.texts.value;
  }
}

TEST(FilterBarTexts, TheUploadButtonNeedsUploadsOrItsFilterAndIsHiddenSignedOutOnRequest) {
  struct Case {
    bool has_uploads;
    std::optional<bool> uploaded;
    bool signed_in;
    std::optional<core::Json> hide;
    bool shown;
  };
  const Case cases[] = {
      {false, std::nullopt, true, std::nullopt, false},
      {false, false, false, std::nullopt, true},
      {true, std::nullopt, false, std::nullopt, true},
      {true, std::nullopt, false, core::Json(true), false},
      {false, true, false, core::Json(true), false},
      {true, true, true, core::Json(true), true},
      {true, std::nullopt, false, core::Json(std::string("yes")), true},
      {true, std::nullopt, false, core::Json(false), true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    core::Settings settings;
    if (c.hide) settings.extra["hideVelporasSignedOut"] = *c.hide;
    core::ProjectFilters f;
    f.uploaded = c.uploaded;
    EXPECT_EQ(upload_filter_shown(c.has_uploads, c.signed_in, settings, f), c.shown) << i;
  }
}

TEST(FilterBarTexts, The360ChipShowsWhileCountedOrOnAndGroupsItsCount) {
  EXPECT_EQ(panorama_chip_label(1204, false), "360\u00B0 (1,204)");
  EXPECT_EQ(panorama_chip_label(0, true), "360\u00B0 (0)");
  EXPECT_EQ(panorama_chip_label(3, true), "360\u00B0 (3)");
  EXPECT_EQ(panorama_chip_label(0, false), std::nullopt);
  EXPECT_EQ(unmark_all_label(12), "Unmark All 12");
  EXPECT_EQ(unmark_all_label(1234567), "Unmark All 1,234,567");
}

TEST(FilterBarTexts, ClearShowsOnlyForASearchOrAFilterThatRestricts) {
  using F = core::ProjectFilters;
  struct Case {
    std::string name;
    std::string search;
    std::function<void(F&)> set;
    bool disk;
    bool shown;
  };
  const Case cases[] = {
      {"nothing", "", [](F&) {}, true, false},
      {"white space only", " \t ", [](F&) {}, false, false},
      {"a search", " sea ", [](F&) {}, false, true},
      {"types", "", [](F& f) { f.types = {""}; }, false, true},
      {"dates", "", [](F& f) { f.dates = core::DateRange{core::DateRange::Today{}}; }, false, true},
      {"an empty custom range", "", [](F& f) { f.dates = core::DateRange{core::DateRange::Range{}}; }, false, false},
      {"kind", "", [](F& f) { f.kind = core::KindFilter::Videos; }, false, true},
      {"favourites", "", [](F& f) { f.favorites_only = true; }, false, true},
      {"this folder, in a folder", "", [](F& f) { f.this_folder_only = true; }, true, true},
      {"this folder, elsewhere", "", [](F& f) { f.this_folder_only = true; }, false, false},
      {"flag", "", [](F& f) { f.cull = core::CullFilter::Unflagged; }, false, true},
      {"rating", "", [](F& f) { f.min_rating = 2; }, false, true},
      {"uploaded", "", [](F& f) { f.uploaded = false; }, false, true},
      {"nearby alone", "", [](F& f) { f.nearby = true; }, true, false},
      {"panoramas", "", [](F& f) { f.panoramas = true; }, false, true},
  };
  for (const Case& c : cases) {
    F f;
    c.set(f);
    EXPECT_EQ(clear_filters_shown(c.search, f, c.disk), c.shown) << c.name;
  }
}

TEST(FilterBarTexts, OnlySelectedUnmarkedFilesOfTheProjectCanBeMarkedToo) {
  AppState state;
  add_project(state, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  core::MediaProject& p = state.library.projects.front();
  p.files[1].marked = true;
  state.selection = {p.files[3].id, p.files[1].id, p.files[0].id, "elsewhere"};
  EXPECT_EQ(markable_selected_files(state), (std::vector<std::string>{p.files[0].id, p.files[3].id}));
  state.current_project.reset();
  EXPECT_TRUE(markable_selected_files(state).empty());
}

}  // namespace
}  // namespace fotarium::app::ui
