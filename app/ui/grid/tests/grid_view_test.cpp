#include "app/ui/grid/grid_view.h"

#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/ui/frame/frame_shortcuts.h"
#include "app/ui/tests/ui_harness.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

// A current project "p" at "/p" of `count` photos named 00000.jpg, 00001.jpg, …
std::unique_ptr<AppState> state_with(std::size_t count) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.path = "/p";
  project.files.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    project.files.push_back(core::make_media_file(project, fmt::format("{:05}.jpg", i), 1000, 1.6e12));
  }
  state->library.projects.push_back(std::move(project));
  state->current_project = "p";
  return state;
}

const std::string& id_at(const AppState& state, std::size_t i) { return state.library.projects[0].files[i].id; }

// The grid over the whole 1280 × 800 screen: 5 columns of 235 × 147 pictures, rows 207 high.
constexpr float tile_w = 235, picture_h = 147, row_h = 207, left = 20, top = 16;
Vec2 tile_center(std::size_t i) {
  float x = left + static_cast<float>(i % 5) * (tile_w + 16), y = top + static_cast<float>(i / 5) * row_h;
  return Vec2(x + tile_w / 2, y + picture_h / 2);
}
Vec2 mark_button(std::size_t i) {
  float x = left + static_cast<float>(i % 5) * (tile_w + 16) + tile_w, y = top + static_cast<float>(i / 5) * row_h;
  return Vec2(x - 18, y + 18);
}

struct Grid {
  UiHarness ui;
  GridHost host;
  std::unique_ptr<AppState> state;
  explicit Grid(std::size_t files) : state(state_with(files)) {}
  void frame() { ui.frame([&](kit::Ui& u) { grid_view(u, *state, host); }); }
  void click(Vec2 at) {
    ui.move_to(at);
    frame();
    ui.press();
    frame();
    ui.release();
    frame();
  }
  void secondary_click(Vec2 at) {
    ui.move_to(at);
    frame();
    ui.pointer.down[1] = ui.pointer.went_down[1] = true;
    frame();
    ui.pointer.down[1] = ui.pointer.went_down[1] = false;
    ui.pointer.went_up[1] = true;
    frame();
    ui.pointer.went_up[1] = false;
  }
};

TEST(GridView, AHundredThousandFilesDrawOnlyTheVisibleRowsAndPublishTheColumns) {
  Grid g(100'000);
  g.frame();
  g.frame();
  const GridColumns* columns = g.ui.ctx.memory().find_kept<GridColumns>(grid_columns_id());
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->columns, 5u);
  EXPECT_EQ(recorded_grid_top(g.ui.ctx), 0.0f);
  // Scrolled far down: still only a screenful of tiles in the 16-bit vertex buffer.
  g.ui.move_to(Vec2(640, 400));
  for (int i = 0; i < 5; ++i) {
    g.ui.wheel.push_back({Vec2(0, -20'000), kit::WheelUnit::points, {}});
    g.frame();
  }
  g.state->thumbnails.frame_requests.clear();
  auto start = std::chrono::steady_clock::now();
  g.frame();
  double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(recorded_grid_top(g.ui.ctx).has_value());
  EXPECT_GT(*recorded_grid_top(g.ui.ctx), 90'000.0f);
  const ImDrawData* draw = ImGui::GetDrawData();
  ASSERT_NE(draw, nullptr);
  EXPECT_LT(draw->TotalVtxCount, 65'536);
  EXPECT_GT(draw->TotalVtxCount, 100);
  EXPECT_LT(took, 50) << "one frame over 100,000 files";
  EXPECT_FALSE(g.state->thumbnails.frame_requests.empty());
  EXPECT_LE(g.state->thumbnails.frame_requests.size(), 5u * 5) << "only visible tiles ask for pictures";
}

TEST(GridView, TheRowTableFollowsANewViewAndTheTileSize) {
  Grid g(7);  // a full row of five and a row of two
  g.frame();
  g.frame();
  g.click(tile_center(11));
  EXPECT_TRUE(g.state->selection.empty()) << "below the last row is the background";
  // More files make a new view with a third row.
  core::MediaProject& project = g.state->library.projects[0];
  for (std::size_t i = 7; i < 15; ++i) {
    project.files.push_back(core::make_media_file(project, fmt::format("{:05}.jpg", i), 1000, 1.6e12));
  }
  ++g.state->library.revision;
  g.frame();
  g.click(tile_center(11));
  EXPECT_EQ(g.state->selection, (std::unordered_set<std::string>{id_at(*g.state, 11)}));
  // Larger tiles: three columns of 402 × 251 pictures, rows 311 high.
  g.state->settings.library.thumbnail_size = 400;
  g.frame();
  EXPECT_EQ(g.ui.ctx.memory().find_kept<GridColumns>(grid_columns_id())->columns, 3u);
  g.click(Vec2(left + 402.0f / 2, top + 311 + 251.0f / 2));
  EXPECT_EQ(g.state->selection, (std::unordered_set<std::string>{id_at(*g.state, 3)}));
}

TEST(GridView, ClicksDoubleClicksMarksMenusAndTheBackground) {
  Grid g(12);
  g.frame();
  g.click(tile_center(0));
  EXPECT_EQ(g.state->selection, (std::unordered_set<std::string>{id_at(*g.state, 0)}));
  EXPECT_FALSE(g.state->viewer_file);

  g.click(tile_center(0));
  EXPECT_EQ(g.state->viewer_file, id_at(*g.state, 0)) << "a second click soon after opens the viewer";

  g.state->viewer_file.reset();
  g.click(mark_button(1));
  EXPECT_TRUE(g.state->library.projects[0].files[1].marked);
  EXPECT_EQ(g.state->selection, (std::unordered_set<std::string>{id_at(*g.state, 0)}))
      << "the mark button leaves the selection alone";

  g.secondary_click(tile_center(7));
  EXPECT_EQ(g.state->selection, (std::unordered_set<std::string>{id_at(*g.state, 7)}));
  EXPECT_FALSE(g.state->scroll_to_focused) << "a menu click does not scroll";

  g.click(Vec2(600, top + row_h - 8));  // the gap between the first two rows
  EXPECT_TRUE(g.state->selection.empty());
  EXPECT_FALSE(g.state->focused_file);
}

TEST(GridView, TheTilesEventsAreAppliedInTheirOrder) {
  auto state = state_with(6);
  GridHost host;
  const std::string a = id_at(*state, 0), b = id_at(*state, 1), c = id_at(*state, 2);
  auto apply = [&](auto fill) {
    GridFrameEvents e;
    fill(e);
    apply_grid_events(*state, e, host);
  };
  apply([&](GridFrameEvents& e) { e.click = GridFrameEvents::Click{a, false, false}; });
  apply([&](GridFrameEvents& e) { e.click = GridFrameEvents::Click{c, false, true}; });
  EXPECT_EQ(state->selection, (std::unordered_set<std::string>{a, b, c})) << "Shift selects the range";
  apply([&](GridFrameEvents& e) { e.click = GridFrameEvents::Click{b, true, false}; });
  EXPECT_EQ(state->selection, (std::unordered_set<std::string>{a, c})) << "Ctrl toggles";
  apply([&](GridFrameEvents& e) { e.context_click = c; });
  EXPECT_EQ(state->selection, (std::unordered_set<std::string>{a, c})) << "a menu on a selected file keeps the rest";

  apply([&](GridFrameEvents& e) { e.click = GridFrameEvents::Click{b, true, false}; });
  state->library.projects[0].files[0].marked = true;
  state->library.projects[0].files[1].marked = true;
  apply([&](GridFrameEvents& e) { e.mark_toggle = c; });
  for (int i : {0, 1, 2}) EXPECT_TRUE(state->library.projects[0].files[i].marked) << i;
  apply([&](GridFrameEvents& e) { e.mark_toggle = a; });
  for (int i : {0, 1, 2}) EXPECT_FALSE(state->library.projects[0].files[i].marked) << i;
  apply([&](GridFrameEvents& e) { e.mark_toggle = id_at(*state, 5); });
  EXPECT_TRUE(state->library.projects[0].files[5].marked) << "an unselected file is marked alone";
  EXPECT_FALSE(state->library.projects[0].files[0].marked);
  apply([&](GridFrameEvents& e) { e.mark_toggle = "gone"; });

  apply([&](GridFrameEvents& e) {
    e.background_click = true;
    e.mark_toggle = a;
  });
  EXPECT_EQ(state->selection.size(), 3u) << "a mark toggled in the same frame keeps the selection";
  apply([&](GridFrameEvents& e) { e.background_click = true; });
  EXPECT_TRUE(state->selection.empty());
  apply([&](GridFrameEvents& e) { e.open = b; });
  EXPECT_EQ(state->viewer_file, b);
  EXPECT_EQ(state->selection, (std::unordered_set<std::string>{b}));
}

TEST(GridView, OnlySelectedTilesDragAndTheyTakeTheSelectionInViewOrder) {
  struct Recording : GridHost {
    std::vector<std::vector<std::string>> drags;
    bool drag_files_out(const std::vector<std::string>& paths) override {
      drags.push_back(paths);
      return false;
    }
  };
  Grid g(12);
  Recording host;
  auto frame = [&] { g.ui.frame([&](kit::Ui& u) { grid_view(u, *g.state, host); }); };
  auto drag_from = [&](Vec2 at) {
    g.ui.move_to(at);
    frame();
    g.ui.press();
    frame();
    for (int step = 1; step <= 4; ++step) {
      g.ui.move_to(Vec2(at.x + 10.0f * step, at.y + 6.0f * step));
      frame();
    }
    g.ui.release();
    frame();
  };
  frame();
  drag_from(tile_center(3));
  EXPECT_TRUE(host.drags.empty()) << "an unselected tile starts no drag";
  g.state->selection = {id_at(*g.state, 6), id_at(*g.state, 2)};
  drag_from(tile_center(6));
  ASSERT_EQ(host.drags.size(), 1u);
  EXPECT_EQ(host.drags[0], (std::vector<std::string>{"/p/00002.jpg", "/p/00006.jpg"}));
}

TEST(GridView, TheFocusedFileIsBroughtIntoViewOnce) {
  Grid g(500);
  g.frame();
  g.state->focused_file = id_at(*g.state, 499);
  g.state->scroll_to_focused = true;
  g.frame();
  g.frame();
  EXPECT_FALSE(g.state->scroll_to_focused);
  // Row 99 of 100: its bottom, 8 pt below, sits at the viewport's bottom.
  float row_bottom = top + 99 * row_h + row_h + 8;
  ASSERT_TRUE(recorded_grid_top(g.ui.ctx).has_value());
  EXPECT_NEAR(*recorded_grid_top(g.ui.ctx), row_bottom - 800, 0.5);

  g.state->focused_file = "not in the view";
  g.state->scroll_to_focused = true;
  g.frame();
  g.frame();
  EXPECT_FALSE(g.state->scroll_to_focused);
  EXPECT_NEAR(*recorded_grid_top(g.ui.ctx), row_bottom - 800, 0.5);
}

TEST(GridView, CtrlWheelOverTheGridZoomsTheTiles) {
  Grid g(20);
  g.frame();
  kit::Modifiers ctrl{false, true, false, true};
  g.ui.move_to(Vec2(400, 300));
  g.ui.wheel.push_back({Vec2(0, 1), kit::WheelUnit::lines, ctrl});
  g.frame();
  EXPECT_NEAR(g.state->settings.library.thumbnail_size, 242, 0.01);
  EXPECT_TRUE(g.state->settings_dirty_since.has_value());
  g.ui.wheel.push_back({Vec2(0, 40), kit::WheelUnit::lines, ctrl});
  g.frame();
  EXPECT_EQ(g.state->settings.library.thumbnail_size, 400);
  g.ui.move_to(Vec2(-10, -10));
  g.ui.wheel.push_back({Vec2(0, -40), kit::WheelUnit::lines, ctrl});
  g.frame();
  EXPECT_EQ(g.state->settings.library.thumbnail_size, 400) << "the pointer is not over the grid";
}

TEST(GridView, EmptyStatesAndTheLockedFolder) {
  auto state = state_with(0);
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::nothing_here);
  state->search = "  \t";
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::nothing_here);
  state->search = " x ";
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::no_match);
  state->scanning.insert("p");
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::reading) << "reading wins over filters";
  state->scanning.clear();
  state->search.clear();
  core::ProjectFilters f;
  f.this_folder_only = true;
  state->settings.library.filters["p"] = f;
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::nothing_here) << "this folder only counts in a disk folder";
  state->collection = {Collection::Kind::disk, "sub"};
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::no_match);
  f = {};
  f.nearby = true;
  state->settings.library.filters["p"] = f;
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::nothing_here) << "nearby alone narrows nothing";
  f.min_rating = 3;
  state->settings.library.filters["p"] = f;
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::no_match);
  state->current_project.reset();
  EXPECT_EQ(grid_empty_case(*state), GridEmptyCase::nothing_here) << "without a project only the search counts";

  struct Locked : GridHost {
    std::string asked;
    FolderLockState folder_lock_state(const std::string& folder) override {
      asked = folder;
      return FolderLockState::locked;
    }
  } host;
  auto locked = state_with(3);
  locked->collection = {Collection::Kind::disk, "Vault"};
  UiHarness ui;
  ui.frame([&](kit::Ui& u) { grid_view(u, *locked, host); });
  EXPECT_EQ(host.asked, "/p/Vault");
  EXPECT_EQ(ui.ctx.memory().find_kept<GridColumns>(grid_columns_id()), nullptr) << "no tiles are laid out";
}

}  // namespace
}  // namespace fotarium::app::ui
