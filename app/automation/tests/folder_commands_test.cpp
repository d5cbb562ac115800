#include "app/automation/folder_commands.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "app/automation/commands.h"
#include "app/automation/tests/state_fixture.h"
#include "app/state/library_edits.h"
#include "app/state/selection.h"
#include "app/ui/folders/folder_counts.h"
#include "app/ui/folders/folder_editor.h"
#include "core/catalogue/library.h"
#include "testing/canonical_json.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

struct FolderCommands : ::testing::Test {
  AppState state;
  FolderCommands() {
    ui::folder_editor_store(std::nullopt);
    ui::folder_counts_forget();
    add_project(state, {"a.jpg", "b.jpg", "c.mp4", "d.mov", "e.wav"});
  }
  ~FolderCommands() override { ui::folder_editor_store(std::nullopt); }
  core::MediaProject& project() { return *core::find_project(state.library, "p1"); }
  std::string run(std::string_view argument) {
    auto done = virtual_folder_command(state, argument);
    return done ? "ok" : done.error();
  }
  const core::VirtualFolder* folder(std::string_view name) {
    for (const core::VirtualFolder& f : project().folders) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }
  std::string id_of(std::string_view file_name) {
    for (const core::MediaFile& f : project().files) {
      if (f.name == file_name) return f.id;
    }
    return {};
  }
};

TEST_F(FolderCommands, ArgumentErrorsAreShortAndChangeNothing) {
  struct Case {
    const char* argument;
    bool editor_open;
    const char* error;
  };
  const Case cases[] = {
      {"", false, "see usage"},
      {"   ", false, "see usage"},
      {"frobnicate", false, "see usage"},
      {"NEW Trips", false, "see usage"},
      {"rule name X", false, "no folder sheet"},
      {"save", false, "no folder sheet"},
      {"rule colour red", true, "kind|ext|from|until|parent|name"},
      {"rule", true, "kind|ext|from|until|parent|name"},
      {"rule parent Nowhere", false, "no folder Nowhere"},
      {"open Nowhere", false, "no folder Nowhere"},
      {"open  Nowhere ", false, "no folder  Nowhere"},
      {"delete", false, "no folder "},
      {"drop Trips", false, "drop <name> <path without spaces>"},
      {"drop Nowhere /tmp/x.jpg", false, "no folder Nowhere"},
  };
  for (const Case& c : cases) {
    if (c.editor_open) {
      ui::virtual_folder_editor_open(state, false, true);
    } else {
      ui::folder_editor_store(std::nullopt);
    }
    std::optional<ui::FolderEditor> before = ui::folder_editor_copy();
    EXPECT_EQ(run(c.argument), c.error) << "virtual-folder " << c.argument;
    EXPECT_EQ(ui::folder_editor_copy(), before) << c.argument;
    EXPECT_TRUE(project().folders.empty()) << c.argument;
  }
  state.current_project.reset();
  EXPECT_EQ(print_folders_line(state).error(), "open a project");
  EXPECT_EQ(run("open Trips"), "no folder Trips");
}

TEST_F(FolderCommands, ScriptsMakeFillAndListFolders) {
  state.selection = {id_of("a.jpg"), id_of("b.jpg")};
  EXPECT_EQ(run("new  Trips"), "ok");
  EXPECT_EQ(ui::folder_editor_copy()->name, " Trips") << "the name is kept as given until saved";
  EXPECT_EQ(run("save"), "ok");
  ASSERT_TRUE(folder("Trips"));
  std::string trips = folder("Trips")->id;

  EXPECT_EQ(run("smart Clips"), "ok");
  EXPECT_EQ(run("rule kind audio"), "ok");
  EXPECT_EQ(ui::folder_editor_copy()->kind, std::nullopt);
  EXPECT_EQ(run("rule kind videos"), "ok");
  EXPECT_EQ(run("rule ext mp4 MOV"), "ok");
  EXPECT_EQ(run("rule from 1.1.2020"), "ok");
  EXPECT_EQ(run("rule parent trips"), "ok");
  EXPECT_EQ(run("rule name Clips \"2\""), "ok");
  EXPECT_EQ(run("save"), "ok");
  ASSERT_TRUE(folder("Clips \"2\""));
  EXPECT_EQ(folder("Clips \"2\"")->parent_id, std::optional<std::string>(trips));
  EXPECT_EQ(state.collection, (Collection{Collection::Kind::folder, folder("Clips \"2\"")->id}));

  EXPECT_EQ(run("open TRIPS"), "ok");
  EXPECT_EQ(state.collection, (Collection{Collection::Kind::folder, trips}));
  state.selection = {id_of("a.jpg")};
  EXPECT_EQ(run("remove trips"), "ok");
  EXPECT_EQ(run("exclude Trips"), "ok");

  auto line = print_folders_line(state);
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(*line,
            R"({"collection":"folder:)" + trips + R"(","folders":[)"
            R"({"count":1,"excluded":true,"name":"Trips","parent":null,"rules":{},"type":"manual"},)"
            R"({"count":2,"excluded":false,"name":"Clips \"2\"","parent":"Trips","rules":{"dateFrom":"2020-01-01",)"
            R"("extensions":["mp4","mov"],"kind":"video"},"type":"smart"}],"shown":1})");

  EXPECT_EQ(run("include trips"), "ok");
  EXPECT_EQ(run("delete trips"), "ok");
  EXPECT_TRUE(project().folders.empty()) << "the folder inside goes with it";
  EXPECT_EQ(state.collection.kind, Collection::Kind::all);
  EXPECT_EQ(*print_folders_line(state), R"({"collection":"all","folders":[],"shown":5})");
}

TEST_F(FolderCommands, TheTwoCommandsAreInTheRegistry) {
  std::vector<std::string> names;
  for (const AutomationCommand& command : automation_registry()) names.push_back(command.name);
  EXPECT_NE(std::ranges::find(names, "virtual-folder"), names.end());
  EXPECT_NE(std::ranges::find(names, "print-folders"), names.end());
  AutomationRunner runner = automation_from_text("");
  runner.registry = automation_registry();
  auto outcome = run_automation_command(runner, state, "virtual-folder", "frobnicate");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "see usage");
}

// Counts leave out the files inside the project's excluded disk folders (paths compared
// exactly: "Raw" is not "raw"); a parent that is gone prints null.
TEST(PrintFolders, ExcludedDiskFoldersAndMissingParents) {
  ui::folder_counts_forget();
  AppState state;
  add_project(state, {"raw/a.mp4", "raw/b.mov", "c.jpg", "Raw/d.mp4"});
  core::MediaProject& project = state.library.projects[0];
  project.excluded_paths = {"/photos/holiday/raw"};
  for (core::MediaFile& file : project.files) {
    if (file.relative_path == "raw/a.mp4" || file.relative_path == "c.jpg") file.folder_ids = {"m1"};
  }
  auto make = [](const char* id, const char* name, const char* parent, core::FolderType type) {
    core::VirtualFolder folder;
    folder.id = id;
    folder.name = name;
    if (parent) folder.parent_id = parent;
    folder.type = type;
    return folder;
  };
  project.folders = {make("m1", "Picks", nullptr, core::FolderType::Manual),
                     make("s1", "Movs", "m1", core::FolderType::Smart),
                     make("s2", "Videos", "gone", core::FolderType::Smart)};
  project.folders[1].rules.extensions = std::vector<std::string>{"mov"};
  project.folders[2].rules.kind = core::MediaKind::Video;

  auto line = print_folders_line(state);
  ASSERT_TRUE(line) << line.error();
  EXPECT_EQ(*line, R"({"collection":"all","folders":[)"
                   R"({"count":1,"excluded":false,"name":"Picks","parent":null,"rules":{},"type":"manual"},)"
                   R"({"count":0,"excluded":false,"name":"Movs","parent":"Picks","rules":{"extensions":["mov"]},)"
                   R"("type":"smart"},)"
                   R"({"count":1,"excluded":false,"name":"Videos","parent":null,"rules":{"kind":"video"},)"
                   R"("type":"smart"}],"shown":2})");
  ui::folder_counts_forget();
}

// The handler prints the line and its line feed on success, and nothing when it fails.
TEST(PrintFolders, PrintsOneLineOrNothing) {
  ui::folder_counts_forget();
  AppState state;
  testing::internal::CaptureStdout();
  auto failed = print_folders_command(state, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "open a project");

  add_project(state, {"a.jpg", "b.jpg"});
  set_collection(state, Collection{Collection::Kind::disk, "sub/dir"});
  AutomationRunner runner = automation_from_text("");
  runner.registry = automation_registry();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(run_automation_command(runner, state, "print-folders", ""));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), R"({"collection":"disk:sub/dir","folders":[],"shown":0})" "\n");
  ui::folder_counts_forget();
}

// The printed line is what Python's json.dumps makes of its own parse, keys sorted, for
// names with quotes, backslashes, control characters, non-ASCII and bytes that are no UTF-8.
TEST_F(FolderCommands, ThePrintedLineIsCanonicalCompactJson) {
  const char* names[] = {"Quote \" and \\ back", "Tab\tnew\nline\x01\x1f", "Zürich 東京 Москва مرحبا",
                         "bad \xff\xfe bytes", "del \x7f and \u2028"};
  for (const char* name : names) {
    ui::virtual_folder_editor_open(state, false, false);
    ASSERT_EQ(run(std::string("rule name ") + name), "ok");
    ASSERT_EQ(run("save"), "ok") << name;
  }
  project().folders[0].rules.status = core::Json(core::JsonObject{{"b", core::Json(1)}, {"a", core::Json("x")}});
  set_collection(state, Collection{Collection::Kind::disk, "sub \xff"});
  auto line = print_folders_line(state);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->find('\n'), std::string::npos);
  core::TempFolder folder;
  EXPECT_EQ(core::canonical_json_failures({*line}, folder.path()), "") << *line;
}

}  // namespace
}  // namespace fotarium::app
