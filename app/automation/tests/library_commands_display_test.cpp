// A script of file commands run by the whole program on a virtual display: each change is
// checked on disk, in the printed state and in the library saved on quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/automation/commands.h"
#include "app/state/app_state.h"
#include "app/tests/program_process.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "core/persist/json.h"
#include "core/scan/scan.h"
#include "core/settings.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One current project over real files: three pictures and a RAW+JPEG pair.
void make_library(const fs::path& root) {
  fs::path photos = root / "photos";
  fs::create_directories(photos);
  for (const char* name : {"a.jpg", "b.jpg", "c.png", "IMG_1.JPG"}) {
    ASSERT_EQ(core::run_command("convert -size 40x30 xc:red " + core::shell_quoted(photos / name)).status, 0);
  }
  std::ofstream(photos / "IMG_1.CR2") << "raw";
  core::Library library;
  core::MediaProject project;
  project.id = "p1";
  project.name = "Holiday";
  project.path = photos.string();
  for (const char* name : {"a.jpg", "b.jpg", "c.png", "IMG_1.JPG", "IMG_1.CR2"}) {
    project.files.push_back(core::make_media_file(project, name, fs::file_size(photos / name), 1.6e12));
  }
  library.projects.push_back(std::move(project));
  ASSERT_TRUE(core::library_write_json(root / "data/library.json", library));
  core::Settings settings = core::default_settings();
  settings.library.last_project = "p1";
  ASSERT_TRUE(core::settings_to_json(settings, root / "data/settings.json"));
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(LibraryCommandScripts, CopyMoveRenameAndRecycleReachTheDiskAndTheSavedLibrary) {
  {
    AppState state;
    AutomationRunner runner = automation_from_text("");
    auto probe = run_automation_command(runner, state, "select", "x");
    if (!probe && probe.error() == "unknown command") GTEST_SKIP() << "the script needs the select command";
  }
  core::TempFolder root;
  make_library(root.path());
  // The Trash of the temporary folder's file system, under the test's own data home.
  core::ScopedEnv data_home("XDG_DATA_HOME", (root / "share").string());
  fs::path out = root / "out";
  fs::path moved = root / "moved here";
  fs::create_directories(out);
  fs::create_directories(moved);
  std::ofstream(root / "script.txt") << "wait-scan\n"
                                        "select a.jpg\n"
                                        "copy-to " + out.string() + "\n"
                                        "wait-jobs\n"
                                        "select b.jpg\n"
                                        "move-to " + moved.string() + "\n"
                                        "wait-jobs\n"
                                        "select img_1.jpg\n"
                                        "rename-to Trip.JPG\n"
                                        "select c.png\n"
                                        "recycle\n"
                                        "wait-jobs\n"
                                        "print-state\n"
                                        "select trip.jpg\n"
                                        "rename-to a.jpg\n"
                                        "deselect\n"
                                        "rename-to z.jpg\n"
                                        "quit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(90s);
  EXPECT_EQ(program.wait(), 0);

  EXPECT_EQ(names_in(root / "photos"), (std::set<std::string>{"Trip.CR2", "Trip.JPG", "a.jpg"}))
      << ::testing::PrintToString(lines);
  EXPECT_EQ(names_in(out), std::set<std::string>{"a.jpg"});
  EXPECT_EQ(names_in(moved), std::set<std::string>{"b.jpg"});
  EXPECT_TRUE(fs::exists(root / "share/Trash/files/c.png"));

  std::vector<std::string> reports;
  for (const std::string& line : lines) {
    if (line.starts_with("{")) reports.push_back(line);
  }
  ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(core::canonical_json_failures(reports, root.path()), "");
  auto state = core::parse_json(reports[0]);
  ASSERT_TRUE(state && state->is_object()) << reports[0];
  std::set<std::string> shown;
  for (const core::Json& name : state->find("shownNames")->as_array()) shown.insert(name.as_string());
  EXPECT_EQ(shown, (std::set<std::string>{"Trip.JPG", "a.jpg"})) << reports[0];

  // The refusals after the report: a clash and no selection, each with the file untouched.
  auto error_line = [&](std::string_view start) {
    return std::ranges::count_if(lines, [&](const std::string& l) { return l.starts_with(start); });
  };
  EXPECT_EQ(error_line("automation error: rename-to a.jpg: "), 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(error_line("automation error: rename-to a.jpg: select a file first"), 0);
  EXPECT_EQ(error_line("automation error: rename-to z.jpg: select a file first"), 1);

  core::Library library = core::library_parse(root / "data/library.json");
  ASSERT_EQ(library.projects.size(), 1u);
  std::set<std::string> catalogued;
  for (const core::MediaFile& file : library.projects[0].files) catalogued.insert(file.name);
  EXPECT_EQ(catalogued, (std::set<std::string>{"Trip.CR2", "Trip.JPG", "a.jpg"}));
}


TEST(LibraryCommandScripts, AProjectAddedByAScriptIsScannedChosenRemovedAndSaved) {
  core::TempFolder root;
  make_library(root.path());
  fs::path second = root / "Second";
  fs::create_directories(second);
  for (const char* name : {"y.jpg", "x.jpg"}) {
    ASSERT_EQ(core::run_command("convert -size 20x20 xc:blue " + core::shell_quoted(second / name)).status, 0);
  }
  std::ofstream(root / "script.txt") << "add-project " + second.string() + "/\n"
                                        "wait-scan\n"
                                        "print-state\n"
                                        "project HOLIDAY\n"
                                        "print-state\n"
                                        "project Secon\n"
                                        "remove-project second\n"
                                        "radius 1.5 km\n"
                                        "radius far\n"
                                        "quit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(90s), reports;
  EXPECT_EQ(program.wait(), 0);
  for (const std::string& line : lines) {
    if (line.starts_with("{")) reports.push_back(line);
  }
  ASSERT_EQ(reports.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(core::canonical_json_failures(reports, root.path()), "");
  auto field = [](const std::string& report, std::string_view key) {
    auto parsed = core::parse_json(report);
    const core::Json* value = parsed ? parsed->find(key) : nullptr;
    return value ? core::json_to_compact_text(*value) : "missing";
  };
  EXPECT_EQ(field(reports[0], "project"), R"("Second")") << reports[0];
  EXPECT_EQ(field(reports[0], "projects"), "2");
  EXPECT_EQ(field(reports[1], "project"), R"("Holiday")") << reports[1];
  for (std::string_view error : {"automation error: project Secon: no such project",
                                 R"(automation error: radius far: radius <metres> ("250", "1.5 km"))"}) {
    EXPECT_NE(std::ranges::find(lines, error), lines.end()) << error << ::testing::PrintToString(lines);
  }

  core::Library library = core::library_parse(root / "data/library.json");
  ASSERT_EQ(library.projects.size(), 1u);
  EXPECT_EQ(library.projects[0].id, "p1");
  EXPECT_TRUE(fs::exists(second / "x.jpg")) << "a removed project keeps its files";
  core::Settings settings = core::settings_read_file(root / "data/settings.json");
  ASSERT_TRUE(settings.extra.contains("locationRadius"));
  EXPECT_EQ(core::json_to_compact_text(settings.extra.at("locationRadius")), "1500");
}

}  // namespace
}  // namespace fotarium::app
