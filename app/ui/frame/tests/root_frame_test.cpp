// The root frame on a window-less toolkit context: which screen and which panels a frame
// draws, in which order, and the panels' widths as the settings store them.
#include "app/ui/frame/root_frame.h"
#include "app/ui/preview_info/preview_info.h"

#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include "app/state/app_state.h"
#include "app/ui/frame/central_panel.h"
#include "app/ui/quit_guard/quit_guard.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/widgets/fields.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

class RecordingPanels : public LibraryPanels {
 public:
  bool editor = false, phone = false, service = false;
  std::vector<std::string> calls;
  Rect sidebar_bounds, inspector_bounds;
  float inspector_width = 0;
  std::optional<LibraryContent> content;
  std::string viewer_file;
  Rect viewer_rect;
  std::vector<kit::KeyEvent> viewer_keys;
  bool viewer_copy = false;
  bool search_field = false;
  float banner_top = 0, upload_top = 0, toolbar_top = 0;
  std::string search;
  Rect field_rect;

  void frame_job_results(kit::Context&) override { calls.push_back("job results"); }
  bool photo_editor_open() override { return editor; }
  void photo_editor_screen(kit::Context&, const Rect&) override { calls.push_back("photo editor"); }
  void video_editor_screen(Ui&) override { calls.push_back("video editor"); }
  void frame_shortcuts(kit::Context&) override { calls.push_back("shortcuts"); }
  void window_drops(kit::Context&) override { calls.push_back("drops"); }
  void sidebar(Ui& ui) override {
    calls.push_back("sidebar");
    sidebar_bounds = ui.layout().bounds();
  }
  bool phone_chosen() override { return phone; }
  void phones_pane(Ui&) override { calls.push_back("phones"); }
  bool service_page_open() override { return service; }
  void service_pages(Ui&) override { calls.push_back("service pages"); }
  void top_bar_tools(Ui&, MainMenuHost&, float, bool) override { calls.push_back("top bar tools"); }
  void inspector(Ui& ui, float width) override {
    calls.push_back("inspector");
    inspector_bounds = ui.layout().bounds();
    inspector_width = width;
  }
  void viewer_banner_buttons(Ui& row, const std::string& project_id) override {
    calls.push_back("banner " + project_id);
    banner_top = row.layout().bounds().Min.y;
  }
  void upload_selection_bar(Ui& row, std::uint8_t kind, const std::string& first, const std::string&) override {
    calls.push_back("upload bar " + std::to_string(kind) + " " + first);
    upload_top = row.layout().bounds().Min.y;
  }
  void toolbar_row(Ui& ui) override {
    toolbar_top = ui.layout().bounds().Min.y;
    calls.push_back("toolbar row");
    if (search_field) field_rect = text_field(ui, 77, search, 200, "Search", false).rect;
  }
  void library_content(Ui&, LibraryContent c) override {
    calls.push_back("content");
    content = c;
  }
  void sheets(kit::Context&) override { calls.push_back("sheets"); }
  void viewer(kit::Context&, const std::string& file, const Rect& rect, const std::vector<kit::KeyEvent>& keys,
              bool copy) override {
    calls.push_back("viewer");
    viewer_file = file;
    viewer_rect = rect;
    viewer_keys = keys;
    viewer_copy = copy;
  }
  void drop_overlay(kit::Context&) override { calls.push_back("drop overlay"); }
};

void add_project(AppState& state) {
  core::MediaProject project;
  project.id = "p1";
  project.name = "東京 2024";
  project.path = "/photos/tokyo";
  project.files.push_back(core::make_media_file(project, "a.jpg", 1000, 1.6e12));
  state.library.projects.push_back(project);
  state.current_project = "p1";
}

class RootFrame : public ::testing::Test {
 protected:
  std::vector<std::string> frame() {
    panels.calls.clear();
    h.raw_frame([&](kit::Context& ctx) { root_frame(state, ctx, panels); });
    return panels.calls;
  }
  UiHarness h;
  AppState state;
  RecordingPanels panels;
};

TEST(RootFrameScreen, TheFirstMatchWinsInOrder) {
  struct Case {
    bool editor, video, phone, service;
    FrameScreen screen;
  };
  const Case cases[] = {
      {true, true, true, true, FrameScreen::photo_editor},   {false, true, true, true, FrameScreen::video_editor},
      {false, false, true, true, FrameScreen::phones},       {false, false, false, true, FrameScreen::service_pages},
      {false, false, false, false, FrameScreen::library},    {true, false, true, false, FrameScreen::photo_editor},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_screen(c.editor, c.video, c.phone, c.service), c.screen);
}

TEST_F(RootFrame, EachScreenDrawsItsPanelsInTheFramesOrder) {
  using Calls = std::vector<std::string>;
  const Calls library = {"job results", "shortcuts", "drops", "sidebar", "top bar tools", "inspector",
                         "toolbar row", "content",  "sheets", "drop overlay"};
  add_project(state);
  EXPECT_EQ(frame(), library);

  panels.service = true;
  EXPECT_EQ(frame(), (Calls{"job results", "shortcuts", "drops", "sidebar", "service pages", "sheets"}));
  panels.phone = true;
  EXPECT_EQ(frame(), (Calls{"job results", "shortcuts", "drops", "sidebar", "phones", "sheets"}));
  state.video_editor.edit = OpenEdit{"p1", "Edit"};
  EXPECT_EQ(frame(), (Calls{"job results", "video editor", "sheets"})) << "no sidebar beside an editor";
  panels.editor = true;
  EXPECT_EQ(frame(), (Calls{"job results", "photo editor", "sheets"}));

  panels.editor = panels.phone = panels.service = false;
  state.video_editor.edit.reset();
  state.settings.window.sidebar_shown = false;
  state.current_project = "gone";
  EXPECT_EQ(frame(), (Calls{"job results", "shortcuts", "drops", "top bar tools", "toolbar row", "content", "sheets",
                            "drop overlay"}))
      << "no sidebar when hidden; no inspector without a project the library holds";
  EXPECT_EQ(panels.content, LibraryContent::empty_state);
}

TEST_F(RootFrame, TheQuitGuardIsTheFramesOwnSheet) {
  state.sheet = named_sheet(std::string(quit_guard_sheet_id));
  ActivityHandle copying = activity_start(state.activities, "Copying", "", true);
  std::vector<std::string> calls = frame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "sheets"), 0) << "the other sheets' host is not asked";
  EXPECT_EQ(sheet_id(state.sheet), quit_guard_sheet_id);
  state.activities.activities.clear();
  frame();
  EXPECT_FALSE(sheet_open(state.sheet)) << "nothing runs any more";
}

TEST_F(RootFrame, TheTopBarsSidebarButtonHidesTheSidebar) {
  add_project(state);
  frame();
  // The button opens the top bar: 16 pt in from the sidebar's edge, 8 pt down.
  h.move_to(Vec2(240 + 16 + 20, 8 + 22));
  frame();
  h.press();
  frame();
  h.release();
  std::vector<std::string> calls = frame();
  EXPECT_FALSE(state.settings.window.sidebar_shown);
  EXPECT_TRUE(state.settings_dirty_since);
  calls = frame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "sidebar"), 0);
}

TEST(RootFrameWidths, StoredWidthsAreHeldInTheirRanges) {
  struct Case {
    std::optional<float> stored;
    float sidebar, inspector;
  };
  const Case cases[] = {
      {std::nullopt, 240, 320}, {500, 380, 460}, {100, 190, 280}, {300, 300, 300}, {std::nanf(""), 240, 320},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(sidebar_width(c.stored), c.sidebar);
    EXPECT_FLOAT_EQ(inspector_width(c.stored), c.inspector);
  }
}

TEST_F(RootFrame, TheSidebarOpensAtItsStoredWidthAndStoresOnlyARealChange) {
  add_project(state);
  frame();
  EXPECT_FLOAT_EQ(panels.sidebar_bounds.Min.x, 10);
  EXPECT_FLOAT_EQ(panels.sidebar_bounds.Max.x, 240 - 10) << "240 wide less its margins";
  EXPECT_FALSE(state.settings.window.sidebar_width) << "nothing written until the user resizes it";
  EXPECT_FALSE(state.settings_dirty_since);

  state.settings.window.sidebar_width = 500;
  frame();
  EXPECT_FLOAT_EQ(panels.sidebar_bounds.Max.x, 380 - 10);
  EXPECT_EQ(state.settings.window.sidebar_width, 500.0f) << "the clamped width is the stored one";

  // Dragging the sidebar's edge to 300 stores it.
  h.move_to(Vec2(380, 400));
  frame();
  h.press();
  frame();
  h.move_to(Vec2(300, 400));
  frame();
  h.release();
  frame();
  EXPECT_EQ(state.settings.window.sidebar_width, 300.0f);
  EXPECT_TRUE(state.settings_dirty_since);
}

TEST_F(RootFrame, TheInspectorsHandleStoresItsWidthWithinItsRange) {
  add_project(state);
  state.settings.window.inspector_width = 100;
  frame();
  EXPECT_FLOAT_EQ(panels.inspector_width, 280);
  EXPECT_FLOAT_EQ(panels.inspector_bounds.GetWidth(), 280);
  const float edge = 1280 - 280;
  h.move_to(Vec2(edge + 10, 400));  // within 22 pt of the edge
  frame();
  h.press();
  frame();
  h.move_to(Vec2(20, 400));
  frame();
  EXPECT_EQ(state.settings.window.inspector_width, 460.0f) << "the far left stops at 460";
  h.move_to(Vec2(1280 - 350, 400));
  frame();
  EXPECT_EQ(state.settings.window.inspector_width, 350.0f);
  h.release();
  frame();
  EXPECT_FLOAT_EQ(panels.inspector_bounds.GetWidth(), 350) << "shown from the next frame on";
  EXPECT_TRUE(state.settings_dirty_since);
}

TEST_F(RootFrame, AViewerFileThatLeftTheProjectClosesTheViewer) {
  add_project(state);
  state.viewer_file = "gone";
  std::vector<std::string> calls = frame();
  EXPECT_FALSE(state.viewer_file);
  EXPECT_EQ(state.focused_file, "gone");
  EXPECT_TRUE(state.scroll_to_focused);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "viewer"), 0);

  state.viewer_file = state.library.projects[0].files[0].id;
  frame();
  EXPECT_EQ(panels.viewer_file, *state.viewer_file);
  EXPECT_TRUE(preview_info_counts_shown(state)) << "missing means shown";
  EXPECT_FLOAT_EQ(panels.viewer_rect.Max.x, 1280 - 300);
}

TEST(RootFrameViewer, TheViewerTakesItsKeysAloneOrWithCtrlAndZAlsoWithCtrlShift) {
  struct Case {
    kit::Key key;
    bool ctrl, shift, alt;
    bool taken;
  };
  const Case cases[] = {
      {SDLK_RIGHT, false, false, false, true}, {SDLK_RIGHT, true, false, false, true},
      {SDLK_RIGHT, false, true, false, false}, {SDLK_RIGHT, false, false, true, false},
      {SDLK_z, true, true, false, true},       {SDLK_y, true, true, false, false},
      {SDLK_9, false, false, false, true},     {SDLK_6, false, false, false, false},
      {SDLK_ESCAPE, false, false, false, false}, {SDLK_a, false, false, false, false},
      {SDLK_x, false, false, false, true},     {SDLK_EQUALS, true, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_viewer_key(UiHarness::key(c.key, c.ctrl, c.shift, c.alt)), c.taken)
        << SDL_GetKeyName(c.key) << c.ctrl << c.shift << c.alt;
  }
}

TEST_F(RootFrame, TheViewerGetsItsKeysInOrderAndTheCopyRequestUnlessATextFieldTypes) {
  add_project(state);
  state.viewer_file = state.library.projects[0].files[0].id;
  panels.calls.clear();
  h.raw_frame([&](kit::Context& ctx) { root_frame(state, ctx, panels); },
              {UiHarness::key(SDLK_RIGHT), UiHarness::key(SDLK_c, true), UiHarness::key(SDLK_a),
               UiHarness::key(SDLK_3)});
  ASSERT_EQ(panels.viewer_keys.size(), 2u);
  EXPECT_EQ(panels.viewer_keys[0].key, SDLK_RIGHT);
  EXPECT_EQ(panels.viewer_keys[1].key, SDLK_3);
  EXPECT_TRUE(panels.viewer_copy);

  // Typing in a text field: the keys are the field's.
  panels.search_field = true;
  frame();
  h.move_to(panels.field_rect.GetCenter());
  frame();
  h.press();
  frame();
  h.release();
  frame();
  panels.calls.clear();
  h.raw_frame([&](kit::Context& ctx) { root_frame(state, ctx, panels); },
              {UiHarness::key(SDLK_x), UiHarness::key(SDLK_c, true)});
  EXPECT_TRUE(panels.viewer_keys.empty());
  EXPECT_FALSE(panels.viewer_copy);
}

TEST_F(RootFrame, TheViewerBannerSitsAboveTheUploadBarAboveTheToolbar) {
  add_project(state);
  state.library.projects[0].temporary = true;
  {
    std::lock_guard lock(pending_upload_selection().mutex);
    pending_upload_selection().selection = PendingUploadSelection{3, "Summer in 東京", "Pick the photos"};
  }
  frame();
  std::vector<std::string> calls = frame();
  {
    std::lock_guard lock(pending_upload_selection().mutex);
    pending_upload_selection().selection.reset();
  }
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "banner p1"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "upload bar 3 Summer in 東京"), 1);
  EXPECT_LT(panels.banner_top, panels.upload_top);
  EXPECT_LT(panels.upload_top, panels.toolbar_top);

  state.library.projects[0].temporary = false;
  calls = frame();
  for (const std::string& call : calls) {
    EXPECT_FALSE(call.starts_with("banner") || call.starts_with("upload bar")) << call;
  }
}

TEST(CentralPanel, TheContentFollowsTheProjectAndTheViewMode) {
  AppState state;
  EXPECT_EQ(choose_library_content(state), LibraryContent::empty_state);
  add_project(state);
  EXPECT_EQ(choose_library_content(state), LibraryContent::grid);
  set_view_mode(state, ViewMode::List);
  EXPECT_EQ(choose_library_content(state), LibraryContent::list);
  set_view_mode(state, ViewMode::Cull);
  state.settings.library.view = core::ViewMode::List;
  EXPECT_EQ(choose_library_content(state), LibraryContent::cull_stage) << "culling wins over grid and list";
}

TEST(CentralPanel, TheCullingKeyboardSlotLastsTwoFrames) {
  set_cull_keyboard_frame(std::nullopt);
  EXPECT_FALSE(cull_keyboard_active(5));
  set_cull_keyboard_frame(10);
  EXPECT_TRUE(cull_keyboard_active(10));
  EXPECT_TRUE(cull_keyboard_active(12));
  EXPECT_FALSE(cull_keyboard_active(13));
  set_cull_keyboard_frame(std::nullopt);
}

}  // namespace
}  // namespace fotarium::app::ui
