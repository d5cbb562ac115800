#include "app/automation/tests/state_fixture.h"
#include "app/automation/view_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/automation/commands.h"
#include "app/automation/state_report.h"
#include "app/state/app_state.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"

namespace fotarium::app {
namespace {

AutomationOutcome run(AppState& state, std::string_view word, std::string_view argument) {
  AutomationRunner runner = automation_from_text("");
  return run_automation_command(runner, state, word, argument);
}

std::vector<std::string> names_of(AppState& state, const std::vector<std::string>& ids) {
  std::vector<std::string> names;
  for (const std::string& id : ids) names.push_back(current_project_file(state, id)->name);
  return names;
}

std::optional<std::string> name_of(AppState& state, const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  return current_project_file(state, *id)->name;
}

const std::vector<std::string> kFiles = {"b.jpg", "A.jpg", "c.JPG", "d.png", "caf\xe9.jpg"};

TEST(AutomationViewCommands, BadArgumentsGiveTheirPhraseAndChangeNothing) {
  struct Case {
    std::string_view word;
    std::string_view argument;
    std::string_view error;
  } cases[] = {
      {"sort", "", "sort name|captured|modified|size|kind|rating"},
      {"sort", "Name", "sort name|captured|modified|size|kind|rating"},
      {"sort", "date desc", "sort name|captured|modified|size|kind|rating"},
      {"group", "Day", "group none|day|month|kind|location|folder|rating"},
      {"group", "", "group none|day|month|kind|location|folder|rating"},
      {"collection", "Favorites", "collection all|favorites|marked|disk [folder]"},
      {"collection", "", "collection all|favorites|marked|disk [folder]"},
      {"collection", "diskette", "collection all|favorites|marked|disk [folder]"},
      {"thumb-size", "", "cannot parse float from empty string"},
      {"thumb-size", "large", "invalid float literal"},
      {"thumb-size", "200 300", "invalid float literal"},
      {"thumb-size", "0", "thumb-size <points above 0>"},
      {"thumb-size", "-150", "thumb-size <points above 0>"},
      {"thumb-size", "nan", "thumb-size <points above 0>"},
      {"thumb-size", "inf", "thumb-size <points above 0>"},
      {"select", "nothing.jpg", "0 of 1 names found"},
      {"preview", "", "select a file first"},
      {"preview", "copy", "open the viewer first"},
      {"sheet", "rename", "select a file first"},
      {"marked-answer", "", "marked-answer marked|selected|cancel|off"},
      {"marked-answer", "Marked", "marked-answer marked|selected|cancel|off"},
  };
  for (const Case& c : cases) {
    AppState state;
    add_project(state, kFiles);
    state.sheet = sheet::Duplicates{};
    core::Settings settings_before = state.settings;
    std::uint64_t revision = state.view_revision;
    std::string what = std::string(c.word) + " " + std::string(c.argument);
    AutomationOutcome outcome = run(state, c.word, c.argument);
    ASSERT_FALSE(outcome) << what;
    EXPECT_EQ(outcome.error(), c.error) << what;
    EXPECT_EQ(state.settings, settings_before) << what;
    EXPECT_FALSE(state.settings_dirty_since) << what;
    EXPECT_EQ(state.view_revision, revision) << what;
    EXPECT_EQ(state.collection, Collection{}) << what;
    EXPECT_TRUE(state.selection.empty()) << what;
    EXPECT_FALSE(state.viewer_file) << what;
    EXPECT_EQ(sheet_text(state.sheet), "Duplicates") << what;
    EXPECT_FALSE(state.marked_answer) << what;
  }
}

TEST(AutomationViewCommands, SettingsCommandsStoreTheirValueAndMarkTheSettings) {
  using Check = std::function<void(const core::Settings&)>;
  struct Step {
    std::string_view word;
    std::string_view argument;
    bool revises_view;
    Check check;
  } steps[] = {
      {"sort", "size desc", true,
       [](auto& s) {
         EXPECT_EQ(s.library.sort, core::SortKey::Size);
         EXPECT_FALSE(s.library.ascending);
       }},
      {"sort", "captured", true,
       [](auto& s) {
         EXPECT_EQ(s.library.sort, core::SortKey::Captured);
         EXPECT_FALSE(s.library.ascending) << "without a second word the direction stays";
       }},
      {"sort", "rating DESC", true, [](auto& s) { EXPECT_TRUE(s.library.ascending) << "only \"desc\" descends"; }},
      {"group", "location", true, [](auto& s) { EXPECT_EQ(s.library.group, core::GroupBy::Location); }},
      {"thumb-size", "50", false, [](auto& s) { EXPECT_EQ(s.library.thumbnail_size, 120.0f); }},
      {"thumb-size", "1000", false, [](auto& s) { EXPECT_EQ(s.library.thumbnail_size, 400.0f); }},
      {"thumb-size", "256.5", false, [](auto& s) { EXPECT_EQ(s.library.thumbnail_size, 256.5f); }},
      {"sidebar", "off", false, [](auto& s) { EXPECT_FALSE(s.window.sidebar_shown); }},
      {"sidebar", "", false, [](auto& s) { EXPECT_TRUE(s.window.sidebar_shown); }},
      {"inspector", "off", false, [](auto& s) { EXPECT_FALSE(s.window.inspector_shown); }},
      {"inspector", "Off", false, [](auto& s) { EXPECT_TRUE(s.window.inspector_shown); }},
      {"theme", "dark", false, [](auto& s) { EXPECT_EQ(s.extra.at("appearance"), core::Json("dark")); }},
      {"appearance", "", false, [](auto& s) { EXPECT_EQ(s.extra.at("appearance"), core::Json("")); }},
      {"view", "list", false,
       [](auto& s) {
         EXPECT_EQ(s.library.view, core::ViewMode::List);
         EXPECT_FALSE(s.extra.contains("cullMode"));
       }},
      {"view", "cull", false, [](auto& s) { EXPECT_EQ(s.extra.at("cullMode"), core::Json(true)); }},
      {"view", "gallery", false,
       [](auto& s) {
         EXPECT_EQ(s.library.view, core::ViewMode::Grid);
         EXPECT_FALSE(s.extra.contains("cullMode"));
       }},
  };
  AppState state;
  add_project(state, kFiles);
  for (const Step& step : steps) {
    std::string what = std::string(step.word) + " " + std::string(step.argument);
    state.settings_dirty_since.reset();
    std::uint64_t revision = state.view_revision;
    ASSERT_TRUE(run(state, step.word, step.argument)) << what;
    SCOPED_TRACE(what);
    step.check(state.settings);
    EXPECT_TRUE(state.settings_dirty_since);
    EXPECT_EQ(state.view_revision != revision, step.revises_view);
  }
}

TEST(AutomationViewCommands, CullViewFocusesTheFirstFileOnlyWithoutACurrentOne) {
  AppState state;
  add_project(state, kFiles);
  std::vector<std::string> view = view_file_ids(state);
  ASSERT_TRUE(run(state, "view", "cull"));
  EXPECT_EQ(state.focused_file, view.front());
  EXPECT_EQ(state.selection, std::unordered_set<std::string>{view.front()});
  ASSERT_TRUE(run(state, "select", "d.png"));
  state.scroll_to_focused = false;
  ASSERT_TRUE(run(state, "view", "cull"));
  EXPECT_EQ(name_of(state, state.focused_file), "d.png");
  EXPECT_TRUE(state.scroll_to_focused);
}

TEST(AutomationViewCommands, CollectionAndSearchTakeTheRestOfTheLine) {
  AppState state;
  add_project(state, kFiles);
  ASSERT_TRUE(run(state, "collection", "disk  2024/Summer trip"));
  EXPECT_EQ(state.collection, (Collection{Collection::Kind::disk, "2024/Summer trip"}));
  EXPECT_EQ(state.settings.library.last_folder.at("p1"), "2024/Summer trip");
  ASSERT_TRUE(run(state, "collection", "disk"));
  EXPECT_EQ(state.collection, (Collection{Collection::Kind::disk, ""}));
  ASSERT_TRUE(run(state, "collection", "camera-originals"));
  EXPECT_EQ(state.collection.kind, Collection::Kind::camera_originals);

  std::uint64_t revision = state.view_revision;
  ASSERT_TRUE(run(state, "search", "beach  sunset"));
  EXPECT_EQ(state.search, "beach  sunset");
  EXPECT_EQ(state.view_revision, revision + 1);
  ASSERT_TRUE(run(state, "search", "beach  sunset"));
  EXPECT_EQ(state.view_revision, revision + 1) << "the same text changes nothing";
  ASSERT_TRUE(run(state, "search", ""));
  EXPECT_EQ(state.search, "");
}

TEST(AutomationViewCommands, SelectTakesTheFirstFilesOrNamesInAnyAsciiCase) {
  struct Case {
    std::string_view argument;
    std::optional<std::string> error;
    std::vector<std::string> selected;  // in view order
    std::optional<std::string> current;
    std::optional<std::string> anchor;
  } cases[] = {
      {"first", {}, {"A.jpg"}, "A.jpg", "A.jpg"},
      {"first +3", {}, {"A.jpg", "b.jpg", "c.JPG"}, "c.JPG", "A.jpg"},
      {"first 0", {}, {}, "A.jpg", "A.jpg"},
      {"first 9", {}, kFiles, {}, "A.jpg"},
      {"first many", {}, {"A.jpg"}, "A.jpg", "A.jpg"},
      {"a.JPG C.jpg", {}, {"A.jpg", "c.JPG"}, "c.JPG", "c.JPG"},
      {"CAF\xe9.JPG", {}, {"caf\xe9.jpg"}, "caf\xe9.jpg", "caf\xe9.jpg"},
      {"d.png missing.jpg B.JPG", "2 of 3 names found", {"b.jpg", "d.png"}, "b.jpg", "b.jpg"},
      {"d.png d.png", "1 of 2 names found", {"d.png"}, "d.png", "d.png"},
  };
  for (const Case& c : cases) {
    AppState state;
    add_project(state, kFiles);
    std::vector<std::string> order = names_of(state, view_file_ids(state));
    ASSERT_EQ(order.front(), "A.jpg");
    ASSERT_TRUE(run(state, "select", "b.jpg"));
    std::uint64_t stamp = state.selection_generation;
    AutomationOutcome outcome = run(state, "select", c.argument);
    SCOPED_TRACE(std::string(c.argument));
    if (c.error) {
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error(), *c.error);
    } else {
      EXPECT_TRUE(outcome);
    }
    std::vector<std::string> expected;
    for (const std::string& name : order) {
      if (std::ranges::find(c.selected, name) != c.selected.end()) expected.push_back(name);
    }
    EXPECT_EQ(names_of(state, selected_files(state)), expected);
    EXPECT_EQ(name_of(state, state.focused_file), c.current);
    EXPECT_EQ(name_of(state, state.selection_anchor), c.anchor);
    EXPECT_NE(state.selection_generation, stamp);
  }
}

TEST(AutomationViewCommands, SelectAllKeepsTheFocusAndDeselectClearsIt) {
  AppState state;
  add_project(state, kFiles);
  ASSERT_TRUE(run(state, "select", "c.JPG"));
  ASSERT_TRUE(run(state, "select-all", ""));
  EXPECT_EQ(state.selection.size(), kFiles.size());
  EXPECT_EQ(name_of(state, state.focused_file), "c.JPG");
  EXPECT_EQ(name_of(state, state.selection_anchor), "c.JPG");
  ASSERT_TRUE(run(state, "deselect", ""));
  EXPECT_TRUE(state.selection.empty());
  EXPECT_FALSE(state.focused_file);
  EXPECT_FALSE(state.selection_anchor);
  ASSERT_TRUE(run(state, "select-all", ""));
  EXPECT_FALSE(state.focused_file) << "a focus the view did not have is not made up";
}

TEST(AutomationViewCommands, PreviewOpensTheCurrentFileAndClosesOntoIt) {
  AppState state;
  add_project(state, kFiles);
  ASSERT_TRUE(run(state, "select", "b.jpg d.png"));
  state.focused_file.reset();
  ASSERT_TRUE(run(state, "preview", ""));
  EXPECT_EQ(name_of(state, state.viewer_file), "b.jpg") << "without a current file the first selected in view order";
  EXPECT_EQ(names_of(state, selected_files(state)), std::vector<std::string>{"b.jpg"});
  EXPECT_NE(state_report(state, {}).find(R"("preview":")" + *state.viewer_file + R"(",)"), std::string::npos);
  auto copied = run(state, "preview", "copy");
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error(), "copying photos is not available");
  state.viewer_file = "no-such-id";
  EXPECT_EQ(run(state, "preview", "copy").error(), "no such file");
  state.viewer_file = current_project_file(state, *state.focused_file)->id;
  state.focused_file.reset();
  state.scroll_to_focused = false;
  ASSERT_TRUE(run(state, "preview", "close"));
  EXPECT_FALSE(state.viewer_file);
  EXPECT_EQ(name_of(state, state.focused_file), "b.jpg");
  EXPECT_TRUE(state.scroll_to_focused);
  EXPECT_NE(state_report(state, {}).find(R"("preview":null,)"), std::string::npos);
  ASSERT_TRUE(run(state, "preview", "close")) << "closing a closed preview is no error";
}

TEST(AutomationViewCommands, SheetWordsOpenTheirSheetAndAnythingElseClosesIt) {
  struct Case {
    std::string_view argument;
    std::string sheet;
  } cases[] = {
      {"settings", "Settings { tab: 0 }"},
      {"about", "Settings { tab: 4 }"},
      {"reel", "MakeReel { project: \"p1\", selected: 2, marked: 0, files: 5 }"},
      {"send small", "MakeSmaller { project: \"p1\", files: 2, target: \"small\" }"},
      {"copy", "Transfer { files: 2, move: false }"},
      {"move", "Transfer { files: 2, move: true }"},
      {"trash", "TrashFiles { files: 2 }"},
      {"dates range", "Dates { range: true }"},
      {"dates Range", "Dates { range: false }"},
      {"duplicates", "Duplicates"},
      {"radius", "Named { id: \"radius\", args: [] }"},
      {"paste-edits", "Named"},
      {"Settings", "None"},
      {"", "None"},
  };
  AppState state;
  add_project(state, kFiles);
  ASSERT_TRUE(run(state, "select", "d.png b.jpg"));
  for (const Case& c : cases) {
    state.sheet = named_sheet("quit-guard");
    ASSERT_TRUE(run(state, "sheet", c.argument)) << c.argument;
    // A bare name is compared with the sheet's name alone.
    bool bare = c.sheet.find(' ') == std::string::npos;
    EXPECT_EQ(bare ? sheet_name(state.sheet) : sheet_text(state.sheet), c.sheet) << c.argument;
  }
  ASSERT_TRUE(run(state, "sheet", "paste-edits"));
  EXPECT_EQ(names_of(state, named_arguments(state.sheet)), (std::vector<std::string>{"b.jpg", "d.png"}));
  ASSERT_TRUE(run(state, "sheet", "rename"));
  EXPECT_EQ(sheet_text(state.sheet), "Rename { file: \"" + current_project_file(state, *state.selection_anchor)->id + "\" }");
  ASSERT_TRUE(run(state, "sheet", "send small"));
  ASSERT_TRUE(open_send_request(state.sheet));
  EXPECT_EQ(names_of(state, open_send_request(state.sheet)->files), (std::vector<std::string>{"b.jpg", "d.png"}));
  EXPECT_EQ(open_send_request(state.sheet)->destination, "small");
  ASSERT_TRUE(run(state, "deselect", ""));
  ASSERT_TRUE(run(state, "sheet", "send"));
  EXPECT_EQ(open_send_request(state.sheet)->files.size(), kFiles.size()) << "without a selection every file of the view";
  EXPECT_FALSE(open_send_request(state.sheet)->destination);
}

}  // namespace
}  // namespace fotarium::app
