#include "app/ui/frame/frame_shortcuts.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/projects.h"
#include "app/state/selection.h"
#include "app/state/undo.h"
#include "app/ui/tests/ui_harness.h"
#include "app/ui/widgets/fields.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui {
namespace {

// A current project "p" at "/p" of these files, in name order.
std::unique_ptr<AppState> state_with(const std::vector<std::string>& paths) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.path = "/p";
  for (const std::string& path : paths) project.files.push_back(core::make_media_file(project, path, 1, 1));
  core::sort_files_naturally(project.files);
  state->library.projects.push_back(project);
  state->current_project = "p";
  return state;
}

const std::vector<std::string> kFiles = {"a.jpg", "b.jpg", "c.jpg", "d.mp4", "e.pdf", "f.sh", "g.jpg", "h.jpg",
                                         "i.jpg", "j.wav"};

std::string id_of(const AppState& state, std::string_view path) {
  for (const core::MediaFile& file : state.library.projects[0].files)
    if (file.relative_path == path) return file.id;
  return "no such file";
}
const core::MediaFile& file_of(const AppState& state, std::string_view path) {
  for (const core::MediaFile& file : state.library.projects[0].files)
    if (file.relative_path == path) return file;
  throw std::runtime_error("no such file");
}

kit::KeyEvent press(kit::Key key, bool ctrl = false, bool shift = false, bool alt = false) {
  kit::KeyEvent e;
  e.key = key;
  e.pressed = true;
  e.modifiers = {alt, ctrl, shift, ctrl};
  return e;
}

// What the hooks were asked to do.
struct Calls {
  std::vector<std::string> log;
  FrameShortcutHooks hooks() {
    FrameShortcutHooks h;
    h.import_from_phone = [this](AppState&) { log.push_back("import"); };
    h.add_project_from_picker = [this](AppState&) { log.push_back("picker"); };
    h.new_virtual_folder = [this](AppState&) { log.push_back("new folder"); };
    h.open_upload_sheet = [this](AppState&) { log.push_back("upload"); };
    h.copy_edit_settings = [this](AppState&, const std::string& id) {
      log.push_back("copy " + id);
    };
    h.paste_edit_settings = [this](AppState&, const std::vector<std::string>& ids) {
      log.push_back("paste " + std::to_string(ids.size()));
    };
    h.photo_editor_open = [this](AppState&, const std::string& id) { log.push_back("editor " + id); };
    h.open_with_default_app = [this](const std::filesystem::path& p) { log.push_back("open " + p.string()); };
    return h;
  }
};

struct Frame {
  std::unique_ptr<AppState> state = state_with(kFiles);
  Calls calls;
  kit::FrameInput input;
  bool text_focused = false;
  std::size_t columns = 1;

  void select(const std::vector<std::string>& paths) {
    state->selection.clear();
    for (const std::string& p : paths) state->selection.insert(id_of(*state, p));
    state->selection_generation = next_selection_generation();
  }
  void keys(std::vector<kit::KeyEvent> events) {
    input.events = std::move(events);
    frame_shortcuts(*state, input, calls.hooks(), text_focused, columns);
  }
  std::string id(std::string_view path) const { return id_of(*state, path); }
  std::vector<kit::Key> left() const {
    std::vector<kit::Key> keys;
    for (const kit::KeyEvent& e : input.events) keys.push_back(e.key);
    return keys;
  }
};

TEST(FrameShortcuts, TheOrderOfTheFirstChecks) {
  struct Case {
    std::string name;
    std::function<void(Frame&)> setup;
    std::vector<kit::KeyEvent> keys;
    std::function<void(Frame&)> check;
  } cases[] = {
      {"a pending question: not even Escape fires",
       [](Frame& r) {
         r.state->sheet = sheet::TrashFiles{shared_ids({"x"})};
         r.state->marked_question = MarkedQuestion{OpenSheetTool{"watermark"}, "Add Watermark", {}, {}};
       },
       {press(SDLK_ESCAPE)},
       [](Frame& r) {
         EXPECT_TRUE(sheet_open(r.state->sheet));
         EXPECT_EQ(r.left(), std::vector<kit::Key>{SDLK_ESCAPE});
       }},
      {"Escape closes the sheet and leaves the viewer open",
       [](Frame& r) {
         r.state->sheet = sheet::TrashFiles{shared_ids({"x"})};
         r.state->viewer_file = r.id("a.jpg");
       },
       {press(SDLK_ESCAPE)},
       [](Frame& r) {
         EXPECT_FALSE(sheet_open(r.state->sheet));
         EXPECT_EQ(r.state->viewer_file, r.id("a.jpg"));
       }},
      {"with a sheet open nothing else is looked at", [](Frame& r) { r.state->sheet = sheet::TrashFiles{shared_ids({"x"})}; },
       {press(SDLK_COMMA, true), press(SDLK_3, true)},
       [](Frame& r) {
         EXPECT_EQ(sheet_text(r.state->sheet), "TrashFiles { files: 1 }");
         EXPECT_EQ(view_mode(*r.state), ViewMode::Grid);
       }},
      {"Ctrl+, opens the settings on their first tab", [](Frame&) {}, {press(SDLK_COMMA, true), press(SDLK_3, true)},
       [](Frame& r) {
         EXPECT_EQ(sheet_text(r.state->sheet), "Settings { tab: 0 }");
         EXPECT_EQ(view_mode(*r.state), ViewMode::Grid) << "nothing else is checked";
       }},
      {"Escape closes the viewer and focuses its file", [](Frame& r) { r.state->viewer_file = r.id("c.jpg"); },
       {press(SDLK_ESCAPE), press(SDLK_1, true)},
       [](Frame& r) {
         EXPECT_FALSE(r.state->viewer_file);
         EXPECT_EQ(r.state->focused_file, r.id("c.jpg"));
         EXPECT_TRUE(r.state->scroll_to_focused);
       }},
      {"the viewer's keys are its own", [](Frame& r) { r.state->viewer_file = r.id("c.jpg"); },
       {press(SDLK_3, true), press(SDLK_f, true)},
       [](Frame& r) {
         EXPECT_EQ(view_mode(*r.state), ViewMode::Grid);
         EXPECT_FALSE(r.state->focus_search_requested);
         EXPECT_EQ(r.left().size(), 2u);
       }},
      {"Ctrl+F asks for the search field and ends the checks", [](Frame& r) { r.select({"a.jpg"}); },
       {press(SDLK_f, true), press(SDLK_e)},
       [](Frame& r) {
         EXPECT_TRUE(r.state->focus_search_requested);
         EXPECT_TRUE(r.calls.log.empty());
       }},
      {"typing E into a text field opens no editor",
       [](Frame& r) {
         r.select({"a.jpg"});
         r.text_focused = true;
       },
       {press(SDLK_e)}, [](Frame& r) { EXPECT_TRUE(r.calls.log.empty()); }},
      {"Ctrl+F still reaches the search field from a text field", [](Frame& r) { r.text_focused = true; },
       {press(SDLK_f, true)}, [](Frame& r) { EXPECT_TRUE(r.state->focus_search_requested); }},
      {"a key release alone checks nothing", [](Frame& r) { r.state->sheet = sheet::TrashFiles{shared_ids({"x"})}; },
       {[] {
         kit::KeyEvent e = press(SDLK_ESCAPE);
         e.pressed = false;
         return e;
       }()},
       [](Frame& r) { EXPECT_TRUE(sheet_open(r.state->sheet)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame r;
    c.setup(r);
    r.keys(c.keys);
    c.check(r);
  }
}

TEST(FrameShortcuts, TheTableOfShortcuts) {
  struct Case {
    std::string name;
    std::function<void(Frame&)> setup;
    std::vector<kit::KeyEvent> keys;
    std::vector<std::string> calls;
    std::vector<kit::Key> left;  // presses still in the input afterwards
    std::function<void(Frame&)> check;
  } cases[] = {
      {"Ctrl+Alt+Shift+I imports and stops", [](Frame&) {}, {press(SDLK_i, true, true, true), press(SDLK_o, true)},
       {"import"}, {SDLK_o}, {}},
      {"Ctrl+Alt+Shift+W queues the watermark for the selection", [](Frame& r) { r.select({"b.jpg"}); },
       {press(SDLK_w, true, true, true)}, {}, {},
       [](Frame& r) { EXPECT_EQ(r.state->tool_requests, (std::vector<ToolRequest>{{"watermark", {r.id("b.jpg")}}})); }},
      {"Ctrl+Alt+Shift+P with no target is left alone", [](Frame& r) { r.state->library.projects[0].files.clear(); },
       {press(SDLK_p, true, true, true)}, {}, {SDLK_p}, [](Frame& r) { EXPECT_TRUE(r.state->tool_requests.empty()); }},
      {"Ctrl+O and F5 both fire", [](Frame&) {}, {press(SDLK_o, true), press(SDLK_F5)}, {"picker"}, {},
       [](Frame& r) { EXPECT_TRUE(r.state->scanning.contains("p")); }},
      {"O without Ctrl is not Ctrl+O", [](Frame&) {}, {press(SDLK_o)}, {}, {SDLK_o}, {}},
      {"Ctrl+Shift+N makes a new folder", [](Frame&) {}, {press(SDLK_n, true, true)}, {"new folder"}, {}, {}},
      {"Ctrl+Shift+N without a project", [](Frame& r) { r.state->current_project.reset(); },
       {press(SDLK_n, true, true)}, {}, {SDLK_n}, {}},
      {"Ctrl+Shift+R opens the reel sheet and stops", [](Frame&) {}, {press(SDLK_r, true, true), press(SDLK_i, true)},
       {}, {SDLK_i}, [](Frame& r) { EXPECT_TRUE(sheet_text(r.state->sheet).ends_with(", files: 10 }")) << sheet_text(r.state->sheet); }},
      {"Ctrl+U while allowed", [](Frame&) {}, {press(SDLK_u, true), press(SDLK_i, true)}, {"upload"}, {SDLK_i}, {}},
      {"Ctrl+U while the service is hidden when signed out",
       [](Frame& r) { r.state->settings.extra["hideVelporasSignedOut"] = core::Json(true); }, {press(SDLK_u, true)},
       {}, {SDLK_u}, {}},
      {"Ctrl+I shows or hides the inspector", [](Frame&) {}, {press(SDLK_i, true)}, {}, {},
       [](Frame& r) {
         EXPECT_FALSE(r.state->settings.window.inspector_shown);
         EXPECT_TRUE(r.state->settings_dirty_since);
       }},
      {"Ctrl+Shift+C copies the focused file's settings, and E is not looked at",
       [](Frame& r) {
         r.select({"b.jpg"});
         r.state->focused_file = r.id("c.jpg");
       },
       {press(SDLK_c, true, true), press(SDLK_e)}, {"copy c"}, {SDLK_e}, {}},
      {"Ctrl+Shift+C with no target stops all the same", [](Frame&) {},
       {press(SDLK_c, true, true), press(SDLK_z, true), press(SDLK_3, true), press(SDLK_RIGHT)}, {},
       {SDLK_z, SDLK_3, SDLK_RIGHT}, [](Frame& r) { EXPECT_EQ(view_mode(*r.state), ViewMode::Grid); }},
      {"Ctrl+Shift+V pastes onto the selection", [](Frame& r) { r.select({"a.jpg", "b.jpg"}); },
       {press(SDLK_v, true, true)}, {"paste 2"}, {}, {}},
      {"E opens the first selected photo in the editor", [](Frame& r) { r.select({"h.jpg", "g.jpg"}); },
       {press(SDLK_e)}, {"editor g"}, {}, {}},
      {"Ctrl+E is not E", [](Frame& r) { r.select({"a.jpg"}); }, {press(SDLK_e, true)}, {}, {SDLK_e}, {}},
      {"Ctrl+1, 2 and 3 in one frame: the culling stage last", [](Frame&) {},
       {press(SDLK_1, true), press(SDLK_2, true), press(SDLK_3, true)}, {}, {},
       [](Frame& r) { EXPECT_EQ(view_mode(*r.state), ViewMode::Cull); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame r;
    c.setup(r);
    r.keys(c.keys);
    std::vector<std::string> calls;
    for (std::string call : r.calls.log) {
      // File ids read back as the file's letter.
      for (const std::string& path : kFiles)
        if (auto at = call.find(r.id(path)); at != std::string::npos) call.replace(at, r.id(path).size(), path.substr(0, 1));
      calls.push_back(call);
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(r.left(), c.left);
    if (c.check) c.check(r);
  }
}

TEST(FrameShortcuts, RedoTakesCtrlShiftZAloneAndUndoTakesCtrlZ) {
  Frame r;
  set_mark(*r.state, {r.id("a.jpg")}, true);
  undo(*r.state);
  ASSERT_FALSE(file_of(*r.state, "a.jpg").marked);
  r.keys({press(SDLK_z, true, true)});
  EXPECT_TRUE(file_of(*r.state, "a.jpg").marked) << "redone once";
  EXPECT_EQ(r.state->undo_stack.size(), 1u);
  EXPECT_TRUE(r.left().empty());
  r.keys({press(SDLK_y, true)});
  EXPECT_TRUE(r.state->redo_stack.empty()) << "nothing left to redo";
  r.keys({press(SDLK_z, true)});
  EXPECT_FALSE(file_of(*r.state, "a.jpg").marked);
  r.keys({press(SDLK_z, true, true), press(SDLK_y, true)});
  EXPECT_TRUE(file_of(*r.state, "a.jpg").marked);
  EXPECT_EQ(r.left(), std::vector<kit::Key>{SDLK_y}) << "Ctrl+Y only when Ctrl+Shift+Z did not fire";
}

TEST(FrameShortcuts, KeysOnTheSelectedFiles) {
  struct Case {
    std::string name;
    std::vector<std::string> selected;
    std::optional<std::string> focused;
    std::vector<kit::KeyEvent> keys;
    std::vector<std::string> calls;
    std::vector<kit::Key> left;
    std::function<void(Frame&)> check;
  } cases[] = {
      {"Escape clears the selection", {"a.jpg", "b.jpg"}, {}, {press(SDLK_ESCAPE)}, {}, {},
       [](Frame& r) { EXPECT_TRUE(r.state->selection.empty()); }},
      {"Ctrl+A selects every file of the view", {}, {}, {press(SDLK_a, true)}, {}, {},
       [](Frame& r) { EXPECT_EQ(r.state->selection.size(), kFiles.size()); }},
      {"Delete asks to move the selection to the Trash", {"a.jpg", "c.jpg"}, {}, {press(SDLK_DELETE), press(SDLK_m)},
       {}, {SDLK_m}, [](Frame& r) { EXPECT_EQ(sheet_text(r.state->sheet), "TrashFiles { files: 2 }"); }},
      {"Enter with one file renames it", {"b.jpg"}, {}, {press(SDLK_RETURN)}, {}, {},
       [](Frame& r) { EXPECT_EQ(sheet_text(r.state->sheet), "Rename { file: \"" + r.id("b.jpg") + "\" }"); }},
      {"Enter with two files does nothing", {"a.jpg", "b.jpg"}, {}, {press(SDLK_RETURN)}, {}, {SDLK_RETURN},
       [](Frame& r) { EXPECT_FALSE(sheet_open(r.state->sheet)); }},
      {"F2 with two files does nothing", {"a.jpg", "b.jpg"}, {}, {press(SDLK_F2)}, {}, {SDLK_F2}, {}},
      {"F2 with one file renames it", {"c.jpg"}, {}, {press(SDLK_F2)}, {}, {},
       [](Frame& r) { EXPECT_EQ(sheet_text(r.state->sheet), "Rename { file: \"" + r.id("c.jpg") + "\" }"); }},
      {"Space on a focused, selected video opens the player", {"a.jpg", "d.mp4"}, "d.mp4", {press(SDLK_SPACE)},
       {"open /p/d.mp4"}, {}, [](Frame& r) { EXPECT_FALSE(r.state->viewer_file); }},
      {"Space with the focus outside the selection takes the first selected file", {"b.jpg"}, "d.mp4",
       {press(SDLK_SPACE)}, {}, {}, [](Frame& r) { EXPECT_EQ(r.state->viewer_file, r.id("b.jpg")); }},
      {"Space opens a sound with the player", {"j.wav"}, {}, {press(SDLK_SPACE)}, {"open /p/j.wav"}, {}, {}},
      {"Space never hands on a document", {"e.pdf"}, {}, {press(SDLK_SPACE)}, {}, {}, {}},
      {"Space never hands on a script", {"f.sh"}, {}, {press(SDLK_SPACE)}, {}, {}, {}},
      {"M marks the selection", {"a.jpg", "b.jpg"}, {}, {press(SDLK_m)}, {}, {},
       [](Frame& r) {
         EXPECT_TRUE(file_of(*r.state, "a.jpg").marked);
         EXPECT_TRUE(file_of(*r.state, "b.jpg").marked);
       }},
      {"P picks, and 3 in the same frame stays for others", {"a.jpg"}, {}, {press(SDLK_p), press(SDLK_3)}, {},
       {SDLK_3}, [](Frame& r) { EXPECT_EQ(file_of(*r.state, "a.jpg").flag, core::Flag::Pick); }},
      {"Shift+3 and Alt+3 rate as 3 does", {"a.jpg"}, {}, {press(SDLK_3, false, true), press(SDLK_3, false, false, true)},
       {}, {}, [](Frame& r) { EXPECT_EQ(file_of(*r.state, "a.jpg").rating, 3); }},
      {"X rejects", {"a.jpg"}, {}, {press(SDLK_x)}, {}, {},
       [](Frame& r) { EXPECT_EQ(file_of(*r.state, "a.jpg").flag, core::Flag::Reject); }},
      {"Ctrl+3 is the culling stage, not a rating", {"a.jpg"}, {}, {press(SDLK_3, true)}, {}, {},
       [](Frame& r) {
         EXPECT_FALSE(file_of(*r.state, "a.jpg").rating);
         EXPECT_EQ(view_mode(*r.state), ViewMode::Cull);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame r;
    r.select(c.selected);
    if (c.focused) r.state->focused_file = r.id(*c.focused);
    r.keys(c.keys);
    std::vector<std::string> calls = r.calls.log;
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(r.left(), c.left);
    if (c.check) c.check(r);
  }
}

TEST(FrameShortcuts, ARatingInTheCullingStageMovesOnFromOneFile) {
  for (bool two : {false, true}) {
    SCOPED_TRACE(two ? "two selected" : "one selected");
    Frame r;
    set_view_mode(*r.state, ViewMode::Cull);
    select_only(*r.state, r.id("b.jpg"));
    if (two) r.state->selection.insert(r.id("c.jpg"));
    r.keys({press(SDLK_3)});
    EXPECT_EQ(file_of(*r.state, "b.jpg").rating, 3);
    EXPECT_EQ(r.state->focused_file, two ? r.id("b.jpg") : r.id("c.jpg"));
  }
  Frame off;
  off.state->settings.cull.auto_advance = false;
  set_view_mode(*off.state, ViewMode::Cull);
  select_only(*off.state, off.id("b.jpg"));
  off.keys({press(SDLK_3)});
  EXPECT_EQ(off.state->focused_file, off.id("b.jpg"));
}

TEST(FrameShortcuts, ArrowsFollowTheViewMode) {
  struct Case {
    ViewMode mode;
    std::vector<kit::KeyEvent> keys;
    std::string focused;                 // after, from the focus on c.jpg
    std::size_t selected;                // files selected after
    std::vector<kit::Key> left;
  } cases[] = {
      {ViewMode::Grid, {press(SDLK_RIGHT)}, "d.mp4", 1, {}},
      {ViewMode::Grid, {press(SDLK_LEFT)}, "b.jpg", 1, {}},
      {ViewMode::Grid, {press(SDLK_DOWN)}, "g.jpg", 1, {}},
      {ViewMode::Grid, {press(SDLK_UP)}, "a.jpg", 1, {}},  // clamped to the first file
      {ViewMode::Grid, {press(SDLK_RIGHT, false, true)}, "d.mp4", 2, {}},
      {ViewMode::List, {press(SDLK_RIGHT), press(SDLK_LEFT)}, "c.jpg", 1, {SDLK_RIGHT, SDLK_LEFT}},
      {ViewMode::List, {press(SDLK_DOWN, false, true)}, "d.mp4", 2, {}},
      {ViewMode::Cull, {press(SDLK_DOWN), press(SDLK_RIGHT)}, "d.mp4", 1, {SDLK_DOWN}},
      {ViewMode::Grid, {press(SDLK_END)}, "j.wav", 1, {}},
      {ViewMode::List, {press(SDLK_HOME)}, "a.jpg", 1, {}},
      {ViewMode::Grid, {press(SDLK_RIGHT, true)}, "c.jpg", 1, {SDLK_RIGHT}},  // Ctrl is never a step
  };
  for (const Case& c : cases) {
    Frame r;
    r.columns = 4;
    set_view_mode(*r.state, c.mode);
    select_only(*r.state, r.id("c.jpg"));
    r.keys(c.keys);
    std::string keys;
    for (const kit::KeyEvent& e : c.keys) keys += std::to_string(e.key) + " ";
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " keys " + keys);
    EXPECT_EQ(r.state->focused_file, r.id(c.focused));
    EXPECT_EQ(r.state->selection.size(), c.selected);
    EXPECT_EQ(r.left(), c.left);
  }
}

TEST(FrameShortcuts, TheGridsColumnsAreReadFromTheToolkitsMemory) {
  kit::Context ctx;
  EXPECT_EQ(grid_columns(ctx), 1u);
  ctx.memory().kept<GridColumns>(grid_columns_id()).columns = 0;
  EXPECT_EQ(grid_columns(ctx), 1u);
  ctx.memory().kept<GridColumns>(grid_columns_id()).columns = 7;
  EXPECT_EQ(grid_columns(ctx), 7u);
}

TEST(FrameShortcuts, RatingKeysTakeTheFirstKeyOfTheTableOnly) {
  kit::FrameInput input;
  input.events = {press(SDLK_3), press(SDLK_p), press(SDLK_p, false, true)};
  EXPECT_EQ(rating_flag_key(input), 'p');
  ASSERT_EQ(input.events.size(), 1u);
  EXPECT_EQ(input.events[0].key, SDLK_3);
  input.events = {press(SDLK_p, true)};
  EXPECT_EQ(rating_flag_key(input), std::nullopt);
  EXPECT_EQ(input.events.size(), 1u) << "Ctrl+P stays";
  input.events = {};
  EXPECT_EQ(rating_flag_key(input), std::nullopt);
}

TEST(FrameShortcuts, RatingKeysGiveTheirLetterWithShiftAndAltButNotWithCtrl) {
  const std::vector<std::pair<kit::Key, char>> keys = {{SDLK_p, 'p'}, {SDLK_x, 'x'}, {SDLK_u, 'u'}, {SDLK_0, '0'},
                                                       {SDLK_1, '1'}, {SDLK_2, '2'}, {SDLK_3, '3'}, {SDLK_4, '4'},
                                                       {SDLK_5, '5'}};
  struct Held {
    bool ctrl, shift, alt;
  };
  for (const auto& [key, letter] : keys) {
    for (Held h : {Held{false, false, false}, Held{false, true, false}, Held{false, false, true},
                   Held{false, true, true}, Held{true, false, false}, Held{true, true, true}}) {
      SCOPED_TRACE(std::string(1, letter) + (h.ctrl ? " ctrl" : "") + (h.shift ? " shift" : "") +
                   (h.alt ? " alt" : ""));
      kit::FrameInput input;
      input.events = {press(key, h.ctrl, h.shift, h.alt), press(key, h.ctrl, h.shift, h.alt)};
      EXPECT_EQ(rating_flag_key(input), h.ctrl ? std::nullopt : std::optional<char>(letter));
      EXPECT_EQ(input.events.size(), h.ctrl ? 2u : 0u) << "both presses leave the input";
    }
  }
  kit::FrameInput input;
  input.events = {press(SDLK_6), press(SDLK_a)};
  EXPECT_EQ(rating_flag_key(input), std::nullopt);
  EXPECT_EQ(input.events.size(), 2u);
}

TEST(FrameShortcuts, AFocusedTextFieldKeepsTheLettersOnTheToolkitsFrame) {
  Frame f;
  f.select({"a.jpg"});
  testing::UiHarness ui;
  std::string text;
  kit::Rect field;
  auto frame = [&](std::vector<kit::KeyEvent> keys) {
    ui.frame(
        [&](kit::Ui& u) {
          frame_shortcuts(*f.state, u.ctx(), f.calls.hooks());
          field = text_field(u, 77, text, 200, "Search", false).rect;
        },
        std::move(keys));
  };
  frame({});
  ui.move_to(field.GetCenter());
  ui.press();
  frame({});
  ui.release();
  frame({});
  frame({press(SDLK_e)});
  EXPECT_TRUE(f.calls.log.empty()) << "E went to the field";
  ui.ctx.interaction().clear_focus();
  frame({press(SDLK_e)});
  EXPECT_EQ(f.calls.log, std::vector<std::string>{"editor " + f.id("a.jpg")});
}

}  // namespace
}  // namespace fotarium::app::ui
