// The view-mode switch and the filter bar on a window-less toolkit: where the switch takes
// clicks and what it stores, and which of the bar's controls show, in which order, with
// which tooltips, and what their clicks change.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/automation/tests/state_fixture.h"
#include "app/state/app_state.h"
#include "app/state/projects.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/toolbar/toolbar_menus.h"
#include "app/ui/toolbar/toolbar_row.h"
#include "app/ui/widgets/fields.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

class SwitchOnHarness : public ::testing::Test {
 protected:
  // The switch alone, at the top left of the screen, with `selected` painted.
  std::optional<std::size_t> frame(std::size_t selected) {
    std::optional<std::size_t> clicked;
    h.frame([&](Ui& ui) {
      ui.add_space(20);
      origin = ui.layout().cursor();
      clicked = segmented_icon_switch(ui, "view-mode", options, selected);
      after = ui.layout().cursor();
    });
    return clicked;
  }
  std::optional<std::size_t> click(Vec2 at, std::size_t selected = 0) {
    h.move_to(at);
    frame(selected);
    h.press();
    frame(selected);
    h.release();
    return frame(selected);
  }
  UiHarness h{true};
  const std::array<IconSwitchOption, 3> options = {{{6, "Cull (Ctrl+3)"}, {5, "List (Ctrl+2)"}, {4, "Grid (Ctrl+1)"}}};
  Vec2 origin, after;
};

TEST_F(SwitchOnHarness, CellsAreFortyWideAndTakeClicksTwoPointsBeyondTheFrame) {
  frame(0);
  EXPECT_FLOAT_EQ(after.y - origin.y, 36) << "the frame is 36 high";
  struct Case {
    float dx, dy;  // from the frame's top left
    std::optional<std::size_t> cell;
  };
  const Case cases[] = {
      {22, 18, 0},             {2.5f, 18, 0},  {41.5f, 18, 0},       {42.5f, 18, 1},  {82.5f, 18, 2},
      {121.5f, 18, 2},         {60, -1.5f, 1}, {60, 37.5f, 1},       // sensed 2 beyond the frame's edges
      {1, 18, std::nullopt},   {123, 18, std::nullopt},              // the frame's margin
      {60, -2.5f, std::nullopt}, {60, 38.5f, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(click(Vec2(origin.x + c.dx, origin.y + c.dy)), c.cell) << c.dx << "," << c.dy;
  }
  // A click on the cell already painted as selected still reports it; an index past the
  // end selects nothing and every cell still answers.
  EXPECT_EQ(click(Vec2(origin.x + 22, origin.y + 18), 0), 0u);
  EXPECT_EQ(click(Vec2(origin.x + 100, origin.y + 18), 3), 2u);
  // Resting on a cell shows its text.
  h.move_to(Vec2(origin.x + 60, origin.y + 18));
  frame(2);
  h.time += 1;
  frame(2);
  ASSERT_TRUE(h.ctx.shown_tooltip());
  EXPECT_EQ(*h.ctx.shown_tooltip(), "List (Ctrl+2)");
}

TEST(ViewModeSwitch, ClicksStoreTheModeAndTheCullFlagKeepsTheViewToGoBackTo) {
  UiHarness h(false, Vec2(600, 200));
  AppState state;
  add_project(state, {"a.jpg", "b.jpg"});
  Vec2 origin;
  auto body = [&](Ui& ui) {
    origin = ui.layout().cursor();
    view_mode_switch(ui, state);
  };
  auto click_cell = [&](int cell) {
    h.move_to(Vec2(origin.x + 2 + 40 * static_cast<float>(cell) + 20, origin.y + 22));
    h.frame(body);
    h.press();
    h.frame(body);
    h.release();
    h.frame(body);
  };
  h.frame(body);
  auto cull_flag = [&] {
    auto found = state.settings.extra.find(std::string("cullMode"));
    return found == state.settings.extra.end() ? std::optional<core::Json>() : found->second;
  };
  click_cell(0);
  ASSERT_TRUE(cull_flag());
  EXPECT_TRUE(cull_flag()->is_bool() && cull_flag()->as_bool());
  EXPECT_EQ(state.settings.library.view, core::ViewMode::Grid) << "grid stays the way back";
  EXPECT_EQ(state.selection.size(), 1u) << "entering the stage with nothing focused selects the first file";
  click_cell(1);
  EXPECT_FALSE(cull_flag());
  EXPECT_EQ(state.settings.library.view, core::ViewMode::List);
  state.settings_dirty_since.reset();
  click_cell(1);
  EXPECT_TRUE(state.settings_dirty_since) << "the selected cell's click still stores";
  click_cell(2);
  EXPECT_EQ(view_mode(state), ViewMode::Grid);
  // A cull flag that is no boolean shows the stored view and a click on it stays there.
  state.settings.extra["cullMode"] = core::Json(std::string("true"));
  EXPECT_EQ(view_mode(state), ViewMode::Grid);
}

// The bar's tooltips from left to right, found by resting the pointer along its row.
class FilterBarOnHarness : public ::testing::Test {
 protected:
  FilterBarOnHarness() : h(false, Vec2(2400, 200)) {
    add_project(state, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  }
  void frame() {
    h.frame([&](Ui& ui) {
      ui.child(kit::Direction::left_to_right, Vec2(2400, 44), [&](Ui& row) {
        origin = row.layout().cursor();
        filter_bar(row, state, signed_in);
      });
    });
  }
  struct Control {
    std::string tooltip;
    float x = 0;  // where it was first met
  };
  std::vector<Control> sweep() {
    frame();
    std::vector<Control> found;
    for (float x = origin.x + 4; x < 2400; x += 6) {
      h.move_to(Vec2(x, origin.y + 22));
      frame();
      h.time += 1;
      frame();
      const std::optional<std::string>& shown = h.ctx.shown_tooltip();
      if (shown && (found.empty() || found.back().tooltip != *shown)) found.push_back({*shown, x});
    }
    h.move_to(Vec2(-100, -100));
    return found;
  }
  std::vector<std::string> tooltips() {
    std::vector<std::string> texts;
    for (const Control& c : sweep()) texts.push_back(c.tooltip);
    return texts;
  }
  void click_on(const std::string& tooltip) {
    for (const Control& c : sweep()) {
      if (c.tooltip != tooltip) continue;
      h.move_to(Vec2(c.x + 3, origin.y + 22));
      frame();
      h.press();
      frame();
      h.release();
      frame();
      return;
    }
    ADD_FAILURE() << "no control " << tooltip;
  }
  UiHarness h;
  AppState state;
  bool signed_in = false;
  Vec2 origin;
};

const std::string kFlags = "Show only picks, rejects or rated photos";
const std::string kFavorites = "Show only favourites";
const std::string kClear = "Show every file again";
const std::string k360 = "Show only 360\u00B0 photos";
const std::string kUpload = "Show only what is, or isn\u2019t yet, on velporas.com";
const std::string kMerge = "Mark the selected files too";
const std::string kUnmark = "Unmark every marked file in this project (Undo puts the marks back)";

TEST_F(FilterBarOnHarness, ControlsShowInOrderOnlyWhenTheyHaveSomethingToDo) {
  EXPECT_EQ(tooltips(), (std::vector<std::string>{kFlags, kFavorites}));
  // Uploads on record bring the upload button; the 360° filter on brings its chip even
  // with none counted, and with it Clear.
  state.uploads_flag = true;
  core::ProjectFilters f;
  f.panoramas = true;
  core::set_project_filters(state.settings.library.filters, "p1", f);
  ++state.view_revision;
  EXPECT_EQ(tooltips(), (std::vector<std::string>{kFlags, kUpload, k360, kFavorites, kClear}));
  // Signed out with the service hidden: no upload button whatever the filter.
  state.settings.extra["hideVelporasSignedOut"] = core::Json(true);
  f.uploaded = false;
  core::set_project_filters(state.settings.library.filters, "p1", f);
  ++state.view_revision;
  EXPECT_EQ(tooltips(), (std::vector<std::string>{kFlags, k360, kFavorites, kClear}));
  signed_in = true;
  std::vector<std::string> shown = tooltips();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[1], "Showing photos and videos that aren\u2019t on velporas.com yet");
}

TEST_F(FilterBarOnHarness, TheChipsToggleTheirFiltersAndClearEmptiesSearchAndFilters) {
  click_on(kFavorites);
  EXPECT_TRUE(current_project_filters(state).favorites_only);
  state.search = "beach";
  click_on(kClear);
  EXPECT_TRUE(state.search.empty());
  EXPECT_FALSE(state.settings.library.filters.contains("p1")) << "back at the defaults, the entry goes";
  EXPECT_EQ(tooltips(), (std::vector<std::string>{kFlags, kFavorites}));
  // Without a project the chips change nothing.
  state.current_project.reset();
  click_on(kFavorites);
  EXPECT_TRUE(state.settings.library.filters.empty());
}

TEST_F(FilterBarOnHarness, TheMarkButtonsMarkTheSelectionTooAndUnmarkEverything) {
  core::MediaProject& p = state.library.projects.front();
  state.selection = {p.files[0].id, p.files[1].id};
  EXPECT_EQ(tooltips(), (std::vector<std::string>{kFlags, kFavorites})) << "no marked files, no mark buttons";
  p.files[0].marked = true;
  ++state.library.revision;
  EXPECT_EQ(tooltips(), (std::vector<std::string>{kFlags, kFavorites, kMerge, kUnmark}));
  click_on(kMerge);
  EXPECT_TRUE(p.files[1].marked);
  EXPECT_EQ(tooltips(), (std::vector<std::string>{kFlags, kFavorites, kUnmark})) << "the selection is all marked";
  click_on(kUnmark);
  for (const core::MediaFile& file : p.files) EXPECT_FALSE(file.marked) << file.relative_path;
  EXPECT_EQ(tooltips(), (std::vector<std::string>{kFlags, kFavorites}));
}

TEST(MenuNote, WrapsTwentyPointsInsideTheMenuButNeverNarrowerThanOneHundredEighty) {
  UiHarness h;
  const std::string text =
      "+ Nearby: also the photos and videos taken within 250 m of an uploaded one, and a few more words.";
  struct Case {
    float menu_width;
    float taken_width;
  };
  for (const Case& c : {Case{120, 180}, Case{180, 180}, Case{400, 400}}) {
    Vec2 start, end;
    h.frame([&](Ui& ui) {
      ui.child(kit::Direction::left_to_right, Vec2(c.menu_width, 0), [&](Ui& menu) {
        menu.layout().spacing(Vec2(0, 0));
        start = menu.layout().cursor();
        menu_note(menu, text);
        end = menu.layout().cursor();
      });
    });
    float wrapped = kit::text_size(h.ctx.fonts(), kit::FontFamily::text, 12, text, c.taken_width - 20).y;
    EXPECT_FLOAT_EQ(end.x - start.x, c.taken_width) << c.menu_width;
    Vec2 down_start, down_end;
    h.frame([&](Ui& ui) {
      ui.child(kit::Direction::top_down, Vec2(c.menu_width, 0), [&](Ui& menu) {
        menu.layout().spacing(Vec2(0, 0));
        down_start = menu.layout().cursor();
        menu_note(menu, text);
        down_end = menu.layout().cursor();
      });
    });
    EXPECT_FLOAT_EQ(down_end.y - down_start.y, wrapped + 10) << c.menu_width;
    EXPECT_GT(wrapped, 14.0f) << "the text wraps onto more than one line";
  }
}

}  // namespace
}  // namespace fotarium::app::ui
