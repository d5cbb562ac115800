#include "app/ui/list/list_view.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/ui/tests/ui_harness.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui {
namespace {

// A current project "p" of `count` files "f00000.jpg" …, the later names the smaller files.
std::unique_ptr<AppState> state_with(std::size_t count) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.path = "/p";
  project.files.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05zu.jpg", i);
    project.files.push_back(core::make_media_file(project, name, 1000 + count - i, 1.7e12 + 1000.0 * i));
  }
  core::sort_files_naturally(project.files);
  state->library.projects.push_back(project);
  state->current_project = "p";
  return state;
}

std::string file_at(AppState& state, std::size_t row) { return view_file_ids(state)[row]; }

// The list on a 1280-point wide screen: the header is 34 points high, rows follow it.
struct ListFixture {
  explicit ListFixture(std::size_t files) : state(state_with(files)) {}
  void frame() {
    ui.frame([&](Ui& u) { list_view(u, *state, services); });
  }
  void click(Vec2 at, bool ctrl = false, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    ui.move_to(at);
    frame();
    ui.press();
    frame();
    ui.release();
    frame();
    io.KeyCtrl = false;
    io.KeyShift = false;
  }
  void right_click(Vec2 at) {
    ui.move_to(at);
    frame();
    ui.pointer.down[1] = ui.pointer.went_down[1] = true;
    frame();
    ui.pointer.down[1] = false;
    ui.pointer.went_down[1] = false;
    ui.pointer.went_up[1] = true;
    frame();
    ui.pointer.went_up[1] = false;
  }
  // The middle of a visible row (the first visible row is 0 while the list is not scrolled).
  static Vec2 row(std::size_t i) { return Vec2(300, 60 + 40.0f * static_cast<float>(i)); }

  std::unique_ptr<AppState> state;
  testing::UiHarness ui;
  ListServices services;
};

TEST(ListView, ColumnsLeaveInTheirOrderWhenTheWidthShrinks) {
  struct Case {
    float available;
    bool upload;
    std::vector<ListColumn> hidden;
    float name;
  };
  using C = ListColumn;
  const std::vector<Case> cases = {
      {1164, true, {}, 220},
      {1163.9f, true, {C::dimensions}, 1139.9f - 810},
      {1054, true, {C::dimensions}, 1030 - 810},
      {1053, true, {C::dimensions, C::place}, 1029 - 640},
      {884, true, {C::dimensions, C::place}, 220},
      {883, true, {C::dimensions, C::place, C::kind}, 859 - 520},
      {763, true, {C::dimensions, C::place, C::kind, C::rating}, 739 - 410},
      {500, true, {C::dimensions, C::place, C::kind, C::rating}, 160},
      {1014, false, {}, 220},  // without the upload column: fixed 770
      {1013, false, {C::dimensions}, 989 - 660},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.available) + (c.upload ? " with uploads" : ""));
    HiddenColumns before{};
    before[static_cast<std::size_t>(C::upload)] = !c.upload;
    ListWidths w = list_column_widths(c.available, before);
    EXPECT_FLOAT_EQ(w[0], c.name);
    for (std::size_t k = 1; k < list_column_count; ++k) {
      bool hidden = std::ranges::find(c.hidden, static_cast<C>(k)) != c.hidden.end() ||
                    (k == static_cast<std::size_t>(C::upload) && !c.upload);
      EXPECT_EQ(w[k], hidden ? 0 : list_columns()[k].width) << "column " << k;
    }
  }
}

TEST(ListView, HeaderClicksSortTheViewAndTurnTheDirection) {
  ListFixture f(30);
  core::LibrarySettings& s = f.state->settings.library;
  s.sort = core::SortKey::Captured;
  s.ascending = true;
  f.frame();
  // Upload and Place hidden at 1280 points: Name 1256 − 600 = 656 wide.
  const float date_x = 12 + 656 + 20, size_x = date_x + 170, dims_x = 12 + 656 + 170 + 90 + 120 + 110 + 20;
  std::uint64_t revision = f.state->view_revision;
  f.click(Vec2(date_x, 17));
  EXPECT_EQ(s.sort, core::SortKey::Captured);
  EXPECT_FALSE(s.ascending);
  EXPECT_GT(f.state->view_revision, revision);
  f.click(Vec2(size_x, 17));
  EXPECT_EQ(s.sort, core::SortKey::Size);
  EXPECT_TRUE(s.ascending);
  // The later names are the smaller files.
  EXPECT_EQ(current_project_file(*f.state, file_at(*f.state, 0))->name, "f00029.jpg");
  f.click(Vec2(size_x, 17));
  EXPECT_FALSE(s.ascending);
  EXPECT_EQ(current_project_file(*f.state, file_at(*f.state, 0))->name, "f00000.jpg");
  revision = f.state->view_revision;
  f.click(Vec2(dims_x, 17));  // Dimensions does not sort
  EXPECT_EQ(s.sort, core::SortKey::Size);
  EXPECT_FALSE(s.ascending);
  EXPECT_EQ(f.state->view_revision, revision);
}

TEST(ListView, RowClicksSelectAndADoubleClickOpensTheViewer) {
  ListFixture f(20);
  f.frame();
  f.click(ListFixture::row(1));
  EXPECT_EQ(selected_files(*f.state), std::vector<std::string>{file_at(*f.state, 1)});
  EXPECT_FALSE(f.state->viewer_file);
  f.ui.time += 1;  // not a double click
  f.click(ListFixture::row(3), true);
  EXPECT_EQ(selected_files(*f.state), (std::vector<std::string>{file_at(*f.state, 1), file_at(*f.state, 3)}));
  f.ui.time += 1;
  f.click(ListFixture::row(5), false, true);  // the range from the anchor (row 3)
  EXPECT_EQ(selected_files(*f.state),
            (std::vector<std::string>{file_at(*f.state, 3), file_at(*f.state, 4), file_at(*f.state, 5)}));
  f.ui.time += 1;
  f.click(ListFixture::row(3), true);  // Ctrl toggles off
  EXPECT_EQ(f.state->selection.size(), 2u);

  // A right click on a selected file keeps the selection; on another it selects that one.
  f.ui.time += 1;
  f.right_click(ListFixture::row(4));
  EXPECT_EQ(f.state->selection.size(), 2u);
  f.right_click(ListFixture::row(7));
  EXPECT_EQ(selected_files(*f.state), std::vector<std::string>{file_at(*f.state, 7)});
  EXPECT_FALSE(f.state->scroll_to_focused);

  f.ui.time += 1;
  f.click(ListFixture::row(2));
  EXPECT_FALSE(f.state->viewer_file);
  f.click(ListFixture::row(2));  // the second click of the pair opens
  EXPECT_EQ(f.state->viewer_file, file_at(*f.state, 2));
  EXPECT_EQ(selected_files(*f.state), std::vector<std::string>{file_at(*f.state, 2)});
}

TEST(ListView, TheContextMenuActsOnTheSelectionOrTheFileAlone) {
  // The menu is handed the clicked file; what it acts on follows from the selection.
  struct Commands : FileContextMenu {
    std::vector<std::string> files;
    AppState* state = nullptr;
    void file_context_menu(Ui&, const std::string& clicked) override {
      files = state->selection.contains(clicked) ? selected_files(*state) : std::vector<std::string>{clicked};
    }
  } commands;
  ListFixture f(10);
  f.services.menu = &commands;
  commands.state = f.state.get();
  f.frame();
  select_only(*f.state, file_at(*f.state, 2));
  click_select(*f.state, file_at(*f.state, 4), true, false);
  f.right_click(ListFixture::row(4));
  EXPECT_TRUE(f.ui.ctx.any_popup_open());
  EXPECT_EQ(commands.files, (std::vector<std::string>{file_at(*f.state, 2), file_at(*f.state, 4)}));
  f.ui.time += 1;
  f.right_click(Vec2(900, ListFixture::row(6).y));  // a press outside the menu only closes it
  EXPECT_FALSE(f.ui.ctx.any_popup_open());
  f.right_click(Vec2(900, ListFixture::row(6).y));
  f.frame();
  EXPECT_EQ(commands.files, std::vector<std::string>{file_at(*f.state, 6)});
}

TEST(ListView, DraggingASelectedRowStartsADragOut) {
  ListFixture f(10);
  std::vector<std::string> dragged;
  f.services.drag_out = [&](AppState&, const std::string& id) { dragged.push_back(id); };
  f.frame();
  auto drag = [&](std::size_t row) {
    f.ui.move_to(ListFixture::row(row));
    f.frame();
    f.ui.press();
    f.frame();
    f.ui.move_to(Vec2(ListFixture::row(row).x + 30, ListFixture::row(row).y + 30));
    f.frame();
    f.frame();
    f.ui.release();
    f.frame();
  };
  drag(2);  // not selected: nothing
  EXPECT_TRUE(dragged.empty());
  f.ui.time += 1;
  select_only(*f.state, file_at(*f.state, 4));
  drag(4);
  EXPECT_EQ(dragged, std::vector<std::string>{file_at(*f.state, 4)});
}

TEST(ListView, TheFocusedFileIsScrolledIntoViewOnce) {
  ListFixture f(2000);
  f.frame();
  select_only(*f.state, file_at(*f.state, 1500));  // asks for the scroll
  f.frame();
  EXPECT_FALSE(f.state->scroll_to_focused);
  f.ui.time += 1;
  // 800 − 40 points show 19 rows: row 1500 is the last one visible, and the list's first row
  // now lies above the screen.
  f.click(Vec2(300, 780));
  EXPECT_EQ(selected_files(*f.state), std::vector<std::string>{file_at(*f.state, 1500)});
  f.ui.time += 1;
  f.click(Vec2(300, 60));
  std::vector<std::string> ids = view_file_ids(*f.state);
  auto row = std::ranges::find(ids, selected_files(*f.state).at(0)) - ids.begin();
  EXPECT_GT(row, 1470);
  EXPECT_LT(row, 1500);
}

TEST(ListView, TheUploadColumnAsksTheHistoryByExactPaths) {
  ListFixture f(0);
  core::MediaProject& project = f.state->library.projects[0];
  for (std::string name : {"A.jpg", "a.jpg", "b.jpg"}) project.files.push_back(core::make_media_file(project, name, 1, 1));
  std::vector<std::string> asked;
  f.services.upload_title = "example.org";
  f.services.uploads = [&](std::string_view path) -> std::optional<UploadMark> {
    asked.emplace_back(path);
    if (path == "/p/A.jpg") return UploadMark{true, true};
    return std::nullopt;
  };
  f.frame();
  std::ranges::sort(asked);
  EXPECT_EQ(asked, (std::vector<std::string>{"/p/A.jpg", "/p/a.jpg", "/p/b.jpg"}));
  // The column's title does not sort: Upload sits after Name (1256 − 750), Date … Dimensions.
  const float upload_x = 12 + 506 + 170 + 90 + 120 + 110 + 110 + 20;
  core::LibrarySettings before = f.state->settings.library;
  f.click(Vec2(upload_x, 17));
  EXPECT_EQ(f.state->settings.library.sort, before.sort);
  EXPECT_EQ(f.state->settings.library.ascending, before.ascending);

  asked.clear();
  f.services.uploads = nullptr;
  f.frame();
  EXPECT_TRUE(asked.empty());
}

TEST(ListView, ANameThatIsNotUtf8IsDrawnAndSelected) {
  ListFixture f(0);
  core::MediaProject& project = f.state->library.projects[0];
  project.files.push_back(core::make_media_file(project, "caf\xE9 \xFF\xFE.jpg", 1, 1));
  f.frame();
  f.click(ListFixture::row(0));
  EXPECT_EQ(selected_files(*f.state), std::vector<std::string>{project.files[0].id});
}

TEST(ListView, AnEmptyViewDrawsItsLabelAndNoRows) {
  ListFixture f(0);
  f.frame();
  f.click(ListFixture::row(0));
  EXPECT_TRUE(f.state->selection.empty());
  EXPECT_EQ(list_empty_label, "No files match.");
}

// Only the rows in sight are drawn: a frame of 100,000 files costs what one of 1,000 does and
// stays well inside the frame's 16-bit vertex indices.
TEST(ListView, AHundredThousandFilesDrawOnlyTheVisibleRows) {
  auto vertices = [](ListFixture& f) {
    f.frame();
    f.frame();
    return ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : 0;
  };
  ListFixture small(1000);
  int small_vertices = vertices(small);
  ListFixture large(100000);
  large.ui.move_to(Vec2(600, 400));  // the wheel scrolls what is under the pointer
  large.frame();
  auto start = std::chrono::steady_clock::now();
  constexpr int frames = 20;
  for (int i = 0; i < frames; ++i) {
    large.ui.wheel.push_back(kit::WheelEvent{Vec2(0, -40), kit::WheelUnit::lines, {}});
    large.frame();
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
  int large_vertices = vertices(large);
  EXPECT_GT(large_vertices, 2000) << "the rows were drawn";
  EXPECT_LT(large_vertices, 65535);
  EXPECT_LT(large_vertices, small_vertices * 3 / 2 + 1000);
  EXPECT_LT(ms, 25) << "per frame";
  large.click(ListFixture::row(0));
  std::vector<std::string> ids = view_file_ids(*large.state);
  EXPECT_GT(std::ranges::find(ids, selected_files(*large.state).at(0)) - ids.begin(), 900) << "the list scrolled";
  std::printf("100,000 files: %.2f ms a frame, %d vertices (1,000 files: %d)\n", ms, large_vertices, small_vertices);
}

TEST(ListRows, VisibleRowsAndCellTexts) {
  struct Range {
    float top, bottom;
    std::size_t count, first, end;
  };
  for (const Range& r : std::vector<Range>{{95, 455, 100, 2, 13},
                                           {0, 400, 1, 0, 1},
                                           {0, 400, 0, 0, 0},
                                           {-50, 30, 100, 0, 2},
                                           {4000, 4400, 50, 50, 50},
                                           {39.9f, 40, 100, 0, 2}}) {
    auto [first, end] = list_visible_rows(r.top, r.bottom, r.count);
    EXPECT_EQ(first, r.first) << r.top << " " << r.bottom;
    EXPECT_EQ(end, r.end) << r.top << " " << r.bottom;
  }

  auto [a0, a1] = square_crop_uv(4000, 2000);
  EXPECT_FLOAT_EQ(a0.x, 0.25f);
  EXPECT_FLOAT_EQ(a1.x, 0.75f);
  EXPECT_FLOAT_EQ(a0.y, 0);
  auto [b0, b1] = square_crop_uv(1000, 4000);
  EXPECT_FLOAT_EQ(b0.y, 0.375f);
  EXPECT_FLOAT_EQ(b1.y, 0.625f);
  auto [c0, c1] = square_crop_uv(0, 10);
  EXPECT_EQ(c1.x, 1);
  EXPECT_EQ(c1.y, 1);

  core::MediaFile f;
  f.width = 6000;
  f.height = 4000;
  EXPECT_EQ(dimensions_text(f), "6000 \u00D7 4000");
  f.width = 0;
  EXPECT_EQ(dimensions_text(f), "");
  f.width = 10;
  f.height.reset();
  EXPECT_EQ(dimensions_text(f), "");

  struct Place {
    double lat, lon;
    bool named;
    std::string text;
  };
  PlaceNames names = [](double, double) { return std::optional<std::string>("Paris"); };
  for (const Place& p : std::vector<Place>{{48.8566, 2.3522, false, "48.857, 2.352"},
                                           {48.8566, 2.3522, true, "Near Paris"},
                                           {-33.8688, 151.2093, false, "-33.869, 151.209"},
                                           {0, 0, true, ""},
                                           {91, 0, false, ""},
                                           {10, -180.5, false, ""},
                                           {std::nan(""), 3, false, ""}}) {
    core::MediaFile g;
    g.gps = core::GpsPosition{p.lat, p.lon};
    EXPECT_EQ(place_text(g, p.named ? names : PlaceNames{}), p.text) << p.lat << "," << p.lon;
  }
  EXPECT_EQ(place_text(core::MediaFile{}, names), "");
}

TEST(ListView, ThePlaceColumnLooksAtTheFirst2000FilesOnly) {
  auto state = state_with(2500);
  auto view = current_view_files(*state);
  auto& files = state->library.projects[0].files;
  EXPECT_FALSE(list_view_has_places(files.empty() ? core::MediaProject{} : state->library.projects[0], *view));
  files[view->positions[2100]].gps = core::GpsPosition{1, 2};
  EXPECT_FALSE(list_view_has_places(state->library.projects[0], *view));
  files[view->positions[1999]].gps = core::GpsPosition{1, 2};
  EXPECT_TRUE(list_view_has_places(state->library.projects[0], *view));
}

}  // namespace
}  // namespace fotarium::app::ui
