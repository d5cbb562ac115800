// The main menu's rows and conditions, and the menu drawn in its popup, on a window-less
// toolkit context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/ui/menus/main_menu.h"
#include "app/ui/menus/state_menu.h"
#include "app/ui/menus/top_bar.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/widgets/menus.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;
using Kind = MainMenuRow::Kind;

const MainMenuRow* find_row(const std::vector<MainMenuRow>& rows, std::string_view label) {
  auto it = std::find_if(rows.begin(), rows.end(), [&](const MainMenuRow& r) { return r.label == label; });
  return it == rows.end() ? nullptr : &*it;
}

// Every row's label with its state: "+" enabled, "-" disabled, "*" checked.
std::vector<std::string> outline(const std::vector<MainMenuRow>& rows) {
  std::vector<std::string> out;
  for (const MainMenuRow& r : rows) {
    if (r.kind == Kind::separator) out.push_back("---");
    else if (r.kind == Kind::heading) out.push_back("# " + r.label);
    else out.push_back((r.enabled ? "+" : "-") + std::string(r.checked ? "*" : "") + r.label);
  }
  return out;
}

MainMenuFacts project_facts() {
  MainMenuFacts f;
  f.has_project = f.project_set = true;
  return f;
}

TEST(MainMenuRows, WithoutAProjectOnlyTheRowsThatNeedNoneWork) {
  MainMenuFacts f;
  f.hide_service_signed_out = true;
  EXPECT_EQ(outline(main_menu_rows(f)), (std::vector<std::string>{
      "# File", "+Add Project…", "-Rescan Folders", "+Settings…", "---",
      "-Make a Reel…", "-Make a Random Reel…", "+Make Smaller to Send", "-Move Rejects to Trash…",
      "-Find Duplicates…", "-Get Info", "-Set Dates to Capture Time", "-Export Images…", "-Add Watermark…",
      "-Remove Private Info…", "-Make a Cinematic Clip…", "-Import from Pictures…",
      "+Import from a Camera or Phone…", "-Import from Phone…", "---",
      "# Edit", "-Undo", "-Redo", "-Select All", "-Clear Marks", "---",
      "# View", "+*Grid", "+List", "+Cull", "+*Show Sidebar", "+*Show Inspector", "+*Stack RAW + JPEG Pairs", "---",
      "# Help", "+Check for Updates…", "+About Velporas Fotarium"}));
}

TEST(MainMenuRows, AProjectIdTheLibraryNoLongerHoldsShowsRemoveButNotTheProjectRows) {
  MainMenuFacts f;
  f.project_set = true;
  auto rows = main_menu_rows(f);
  ASSERT_NE(find_row(rows, "Remove Project…"), nullptr);
  EXPECT_TRUE(find_row(rows, "Remove Project…")->enabled);
  for (const char* label : {"Rescan Folders", "Make a Reel…", "Make a Random Reel…", "Find Duplicates…",
                            "Import from Pictures…", "Select All"})
    EXPECT_FALSE(find_row(rows, label)->enabled) << label;
  f.has_project = true;
  rows = main_menu_rows(f);
  for (const char* label : {"Rescan Folders", "Make a Reel…", "Find Duplicates…", "Import from Pictures…", "Select All"})
    EXPECT_TRUE(find_row(rows, label)->enabled) << label;
}

TEST(MainMenuRows, LabelsFollowTheRejectsAndTheUndoStacks) {
  struct Case {
    std::uint64_t rejects;
    std::string label;
    bool enabled;
  };
  for (const Case& c : {Case{0, "Move Rejects to Trash…", false}, Case{1, "Move 1 Reject to Trash…", true},
                        Case{3, "Move 3 Rejects to Trash…", true}, Case{1234, "Move 1,234 Rejects to Trash…", true}}) {
    MainMenuFacts f = project_facts();
    f.rejects = c.rejects;
    auto rows = main_menu_rows(f);
    const MainMenuRow* row = find_row(rows, c.label);
    ASSERT_NE(row, nullptr) << c.label;
    EXPECT_EQ(row->enabled, c.enabled);
    EXPECT_EQ(row->action, MenuAction::move_rejects_to_trash);
  }
  MainMenuFacts f = project_facts();
  f.undo_label = "Set Dates to Capture Time";
  auto rows = main_menu_rows(f);
  ASSERT_NE(find_row(rows, "Undo Set Dates to Capture Time"), nullptr);
  EXPECT_TRUE(find_row(rows, "Undo Set Dates to Capture Time")->enabled);
  EXPECT_FALSE(find_row(rows, "Redo")->enabled);
}

TEST(MainMenuRows, TheViewModeChecksOneRowAndCullWinsOverTheStoredMode) {
  MainMenuFacts f = project_facts();
  f.mode = ViewMode::Cull;
  f.sidebar_shown = false;
  auto rows = main_menu_rows(f);
  EXPECT_FALSE(find_row(rows, "Grid")->checked);
  EXPECT_FALSE(find_row(rows, "List")->checked);
  EXPECT_TRUE(find_row(rows, "Cull")->checked);
  EXPECT_FALSE(find_row(rows, "Show Sidebar")->checked);
  // Only the six rows of the View section have a check column.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const MainMenuRow& r) { return r.check_column; }), 6);
  for (const MainMenuRow& r : rows)
    if (r.check_column) {
      EXPECT_EQ(r.icon, no_icon) << r.label;
    }
}

TEST(MainMenuRows, TheServiceSectionFollowsTheSignIn) {
  MainMenuFacts f = project_facts();
  f.service_domain = "velporas.com";
  auto out = outline(main_menu_rows(f));
  auto at = std::find(out.begin(), out.end(), "# velporas.com");
  ASSERT_NE(at, out.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 4),
            (std::vector<std::string>{"# velporas.com", "+Sign In to velporas.com…", "---", "# Help"}));

  f.signed_in = true;
  f.hide_service_signed_out = true;  // does not hide the section while signed in
  auto rows = main_menu_rows(f);
  out = outline(rows);
  at = std::find(out.begin(), out.end(), "# velporas.com");
  ASSERT_NE(at, out.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 8),
            (std::vector<std::string>{"# velporas.com", "-Upload to velporas.com…", "-Add to Existing", "+New Velpora…",
                                      "+New Sight…", "+Sign Out of velporas.com", "---", "# Help"}));
  EXPECT_EQ(find_row(rows, "Add to Existing")->kind, Kind::upload_submenu);
  f.upload_possible = true;
  EXPECT_TRUE(find_row(main_menu_rows(f), "Upload to velporas.com…")->enabled);

  // Signed out and hidden: one separator between the View rows and Help.
  f.signed_in = false;
  out = outline(main_menu_rows(f));
  at = std::find(out.begin(), out.end(), "+*Stack RAW + JPEG Pairs");
  ASSERT_NE(at, out.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 3), (std::vector<std::string>{"---", "# Help"}));
}

TEST(MainMenuRows, ShortcutTextsAndIconsAreTheDesignedOnes) {
  struct Case {
    const char* label;
    std::string_view shortcut;
    char32_t designed;  // the designed glyph of the row's icon, 0 for none
  };
  const Case cases[] = {
      {"Add Project…", "Ctrl+O", 0xE710},        {"Rescan Folders", "F5", 0xE72C},
      {"Remove Project…", "", 0xE711},           {"Settings…", "Ctrl+,", 0xE713},
      {"Make a Reel…", "Ctrl+Shift+R", 0xE714},  {"Move Rejects to Trash…", "", 0xE74D},
      {"Find Duplicates…", "", 0xF413},          {"Get Info", "", 0xE946},
      {"Set Dates to Capture Time", "", 0xE787}, {"Export Images…", "", 0xE896},
      {"Add Watermark…", "Ctrl+Alt+Shift+W", 0xE70F}, {"Remove Private Info…", "Ctrl+Alt+Shift+P", 0xE72E},
      {"Make a Cinematic Clip…", "", 0xE714},    {"Import from a Camera or Phone…", "", 0xE8EA},
      {"Import from Phone…", "Ctrl+Alt+Shift+I", 0xE8EA}, {"Undo", "Ctrl+Z", 0xE7A7},
      {"Redo", "Ctrl+Y", 0xE7A6},                {"Select All", "Ctrl+A", 0},
      {"Clear Marks", "", 0xE930},               {"Sign In to velporas.com…", "", 0xE774},
      {"Check for Updates…", "", 0xE896},        {"About Velporas Fotarium", "", 0xE946},
  };
  MainMenuFacts f = project_facts();
  auto rows = main_menu_rows(f);
  for (const Case& c : cases) {
    const MainMenuRow* row = find_row(rows, c.label);
    ASSERT_NE(row, nullptr) << c.label;
    EXPECT_EQ(row->shortcut, c.shortcut) << c.label;
    EXPECT_EQ(row->icon == no_icon ? 0 : icon_table[row->icon].designed, c.designed) << c.label;
  }
}

TEST(MainMenuFactsOfTheState, TheViewsFilesDecideTheConditions) {
  AppState state;
  EXPECT_FALSE(main_menu_facts(state).project_set);
  core::MediaProject project;
  project.id = "p";
  auto add = [&](const char* id, core::MediaKind kind) -> core::MediaFile& {
    core::MediaFile file;
    file.id = id;
    file.kind = kind;
    project.files.push_back(file);
    return project.files.back();
  };
  add("photo", core::MediaKind::Image);
  add("video", core::MediaKind::Video);
  add("doc", core::MediaKind::Document).flag = core::Flag::Reject;
  add("hidden", core::MediaKind::Image).flag = core::Flag::Reject;  // not in the view
  state.library.projects.push_back(project);
  auto view = std::make_shared<ViewFiles>();
  view->positions = {0, 1, 2};
  state.view_files = view;
  state.current_project = "gone";
  MainMenuFacts f = main_menu_facts(state);
  EXPECT_TRUE(f.project_set);
  EXPECT_FALSE(f.has_project);
  EXPECT_EQ(f.rejects, 0u);

  state.current_project = "p";
  // A selection of documents only: Get Info, but no dates and no photo tools.
  state.selection = {"doc"};
  f = main_menu_facts(state);
  EXPECT_TRUE(f.has_project);
  EXPECT_EQ(f.rejects, 1u);
  EXPECT_TRUE(f.selection);
  EXPECT_FALSE(f.selection_datable);
  EXPECT_FALSE(f.target_photo_or_video);
  // A photo and a video selected: the photo and video tools, but no cinematic clip.
  state.selection = {"photo", "video"};
  f = main_menu_facts(state);
  EXPECT_TRUE(f.selection_datable);
  EXPECT_TRUE(f.target_photo);
  EXPECT_FALSE(f.cinematic_target);
  // A marked video decides while files are selected too: no photo among the targets.
  state.library.projects[0].files[1].marked = true;
  f = main_menu_facts(state);
  EXPECT_FALSE(f.target_photo);
  EXPECT_TRUE(f.target_photo_or_video);
  EXPECT_TRUE(f.cinematic_target);
  EXPECT_TRUE(f.marked_in_view);
  EXPECT_TRUE(f.upload_possible);
  // The stored mode, and culling over it.
  state.settings.library.view = core::ViewMode::List;
  EXPECT_EQ(main_menu_facts(state).mode, ViewMode::List);
  state.settings.extra["cullMode"] = core::Json(true);
  state.settings.extra["hideVelporasSignedOut"] = core::Json(true);
  f = main_menu_facts(state);
  EXPECT_EQ(f.mode, ViewMode::Cull);
  EXPECT_TRUE(f.hide_service_signed_out);
}

TEST(MainMenuActionsOfTheState, CheckRowsGetInfoAndSelectAllChangeTheState) {
  AppState state;
  core::MediaProject project;
  project.id = "p";
  for (const char* id : {"a", "b", "not-shown"}) {
    core::MediaFile file;
    file.id = id;
    project.files.push_back(file);
  }
  state.library.projects.push_back(project);
  auto view = std::make_shared<ViewFiles>();
  view->positions = {1, 0};
  state.view_files = view;
  state.current_project = "p";

  // Get Info only shows the inspector; shown already, nothing changes.
  EXPECT_TRUE(run_state_menu_action(state, MenuAction::get_info));
  EXPECT_FALSE(state.settings_dirty_since);
  EXPECT_TRUE(run_state_menu_action(state, MenuAction::toggle_inspector));
  EXPECT_FALSE(state.settings.window.inspector_shown);
  EXPECT_TRUE(state.settings_dirty_since);
  EXPECT_TRUE(run_state_menu_action(state, MenuAction::get_info));
  EXPECT_TRUE(state.settings.window.inspector_shown);
  EXPECT_TRUE(run_state_menu_action(state, MenuAction::toggle_sidebar));
  EXPECT_FALSE(state.settings.window.sidebar_shown);
  std::uint64_t revision = state.view_revision;
  EXPECT_TRUE(run_state_menu_action(state, MenuAction::toggle_stack_raw_pairs));
  EXPECT_FALSE(state.settings.library.stack_raw_pairs);
  EXPECT_GT(state.view_revision, revision);

  std::uint64_t generation = state.selection_generation;
  state.view_key = view_key(state);  // the view stays as set above
  EXPECT_TRUE(run_state_menu_action(state, MenuAction::select_all));
  EXPECT_EQ(state.selection, (std::unordered_set<std::string>{"a", "b"}));
  EXPECT_EQ(state.focused_file, "b");  // the view's first file
  EXPECT_NE(state.selection_generation, generation);

  EXPECT_TRUE(run_state_menu_action(state, MenuAction::view_cull));
  EXPECT_EQ(main_menu_facts(state).mode, ViewMode::Cull);
  EXPECT_TRUE(run_state_menu_action(state, MenuAction::view_list));
  EXPECT_EQ(main_menu_facts(state).mode, ViewMode::List);
  // Sheets and other features are the caller's.
  for (MenuAction other : {MenuAction::settings, MenuAction::make_reel, MenuAction::remove_private_info,
                           MenuAction::sign_in})
    EXPECT_FALSE(run_state_menu_action(state, other));
}

TEST(MainMenuActionsOfTheState, ClearMarksUndoAndRedoNameAndTakeTheNewestSteps) {
  AppState state;
  core::MediaProject project;
  project.id = "p";
  for (const char* id : {"a", "b"}) {
    core::MediaFile file;
    file.id = id;
    file.marked = true;
    project.files.push_back(file);
  }
  state.library.projects.push_back(project);
  state.current_project = "p";
  EXPECT_FALSE(main_menu_facts(state).undo_label);

  EXPECT_TRUE(run_state_menu_action(state, MenuAction::clear_marks));
  EXPECT_FALSE(state.library.projects[0].files[0].marked || state.library.projects[0].files[1].marked);
  MainMenuFacts f = main_menu_facts(state);
  EXPECT_EQ(f.undo_label, "Unmark All");
  EXPECT_FALSE(f.redo_label);

  EXPECT_TRUE(run_state_menu_action(state, MenuAction::undo));
  EXPECT_TRUE(state.library.projects[0].files[0].marked && state.library.projects[0].files[1].marked);
  f = main_menu_facts(state);
  EXPECT_FALSE(f.undo_label);
  EXPECT_EQ(f.redo_label, "Unmark All");
  EXPECT_TRUE(run_state_menu_action(state, MenuAction::redo));
  EXPECT_FALSE(state.library.projects[0].files[0].marked);
  EXPECT_EQ(main_menu_facts(state).undo_label, "Unmark All");
}

// A host that records what the menu asks for.
class RecordingHost : public MainMenuHost {
 public:
  MainMenuFacts facts;
  std::vector<MenuAction> actions;
  int send_bodies = 0;
  Rect send_row;
  std::vector<bool> upload_rows;
  MainMenuFacts main_menu_facts() override { return facts; }
  void run_menu_action(MenuAction action) override { actions.push_back(action); }
  void send_smaller_menu(Ui& submenu) override {
    ++send_bodies;
    send_row = menu_item(submenu, no_icon, "For Email", "", false, true, false).rect;
  }
  void upload_menu_item(Ui& menu, bool enabled) override {
    upload_rows.push_back(enabled);
    menu_item(menu, no_icon, "Add to Existing", "", false, enabled, false);
  }
};

class MainMenuPopup : public ::testing::Test {
 protected:
  void draw(kit::Context& c) {
    c.area("bar", kit::Layer::background, Rect(0, 0, 1280, 60), [&](Ui& ui) {
      ui.add_space(10);
      more = ui.allocate_and_sense(Vec2(36, 36), kit::Sense::click_and_focus());
      main_menu_popup(ui, more, host);
    });
  }
  void frame() { h.raw_frame([&](kit::Context& c) { draw(c); }); }
  void click_at(Vec2 p) {
    h.move_to(p);
    frame();
    h.press();
    frame();
    h.release();
    frame();
  }
  // The popup's row rectangles come from the menu's own rows: rows are 34 high, headings
  // 26 and separators 9, from the popup's top margin down.
  float row_top(std::string_view label) {
    float y = more.rect.Max.y + 4 + 6;
    for (const MainMenuRow& r : main_menu_rows(host.facts)) {
      if (r.label == label && r.kind != Kind::heading) return y;
      y += r.kind == Kind::heading ? 26 : r.kind == Kind::separator ? 9 : 34;
    }
    ADD_FAILURE() << "no row " << label;
    return 0;
  }

  UiHarness h{false, Vec2(1280, 1400)};
  RecordingHost host;
  Response more;
};

TEST_F(MainMenuPopup, TheMoreButtonOpensItAndAClickOnAnEnabledRowRunsItsActionAndClosesIt) {
  host.facts = project_facts();
  frame();
  click_at(more.rect.GetCenter());
  frame();
  ASSERT_TRUE(h.ctx.any_popup_open());
  // A disabled row does nothing and the menu stays.
  click_at(Vec2(60, row_top("Get Info") + 17));
  EXPECT_TRUE(host.actions.empty());
  EXPECT_TRUE(h.ctx.any_popup_open());
  click_at(Vec2(60, row_top("Rescan Folders") + 17));
  EXPECT_EQ(host.actions, std::vector<MenuAction>{MenuAction::rescan_folders});
  EXPECT_FALSE(h.ctx.any_popup_open());
  // Opened again, the check rows act as well.
  click_at(more.rect.GetCenter());
  frame();
  click_at(Vec2(60, row_top("Show Inspector") + 17));
  EXPECT_EQ(host.actions.back(), MenuAction::toggle_inspector);
}

TEST_F(MainMenuPopup, TheMenuIsAtLeast270WideAndItsSubmenuOpensBesideIt) {
  host.facts = project_facts();
  frame();
  click_at(more.rect.GetCenter());
  for (int i = 0; i < 3; ++i) frame();
  // Hovering "Make Smaller to Send" opens its submenu; its body is the send choices.
  h.move_to(Vec2(60, row_top("Make Smaller to Send") + 17));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_GT(host.send_bodies, 0);
  int before = host.send_bodies;
  // The submenu's row lies right of the main menu, which is at least 270 wide, level
  // with the row that opened it.
  EXPECT_GT(host.send_row.Min.x, 10 + 270);
  EXPECT_NEAR(host.send_row.Min.y, row_top("Make Smaller to Send"), 1);
  h.move_to(host.send_row.GetCenter());
  for (int i = 0; i < 2; ++i) frame();
  EXPECT_GT(host.send_bodies, before);
  h.press();
  frame();
  h.release();
  frame();
  frame();
  // A click on the submenu's row closes it; the menu then closes with it.
  EXPECT_FALSE(h.ctx.any_popup_open());
  // Moving to another row of the menu closes the submenu again.
  click_at(more.rect.GetCenter());
  for (int i = 0; i < 3; ++i) frame();
  h.move_to(Vec2(60, row_top("Make Smaller to Send") + 17));
  for (int i = 0; i < 3; ++i) frame();
  before = host.send_bodies;
  h.move_to(Vec2(60, row_top("Get Info") + 17));
  for (int i = 0; i < 3; ++i) frame();
  int after_move = host.send_bodies;
  frame();
  EXPECT_EQ(host.send_bodies, after_move);
  EXPECT_TRUE(h.ctx.any_popup_open());
  EXPECT_GE(after_move, before);
}

TEST_F(MainMenuPopup, EscapeInTheSubmenuClosesOnlyTheSubmenu) {
  host.facts = project_facts();
  frame();
  click_at(more.rect.GetCenter());
  h.move_to(Vec2(60, row_top("Make Smaller to Send") + 17));
  for (int i = 0; i < 3; ++i) frame();
  h.move_to(host.send_row.GetCenter());
  frame();
  int before = host.send_bodies;
  h.raw_frame([&](kit::Context& c) { draw(c); }, {UiHarness::key(SDLK_ESCAPE)});
  frame();
  frame();
  EXPECT_EQ(host.send_bodies, before);  // the popup takes the Escape before its rows
  EXPECT_TRUE(h.ctx.any_popup_open());
  EXPECT_TRUE(host.actions.empty());
}

}  // namespace
}  // namespace fotarium::app::ui
