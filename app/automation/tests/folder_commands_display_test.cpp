// A script of folder commands run by the whole program on a virtual display: folders are
// made, filled and listed, files are dropped on a folder, and each step is checked in the
// printed listings, on disk and in the library saved on quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/tests/program_process.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "core/persist/json.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FolderCommandScripts, FoldersAreMadeFilledDroppedOnAndListed) {
  core::TempFolder root;
  fs::path photos = root / "trip-photos";  // a dropped path may hold no space
  fs::create_directories(photos);
  for (const char* name : {"a.jpg", "b.jpg"}) {
    ASSERT_EQ(core::run_command("convert -size 40x30 xc:red " + core::shell_quoted(photos / name)).status, 0);
  }
  std::ofstream(photos / "clip.mp4") << "not really a video";
  std::ofstream(photos / "take.mov") << "not really a video";
  fs::create_directories(root / "outside");
  ASSERT_EQ(core::run_command("convert -size 20x20 xc:blue " + core::shell_quoted(root / "outside/a.jpg")).status, 0);
  std::string a_before = core::read_bytes(photos / "a.jpg");

  std::ofstream(root / "script.txt") << "add-project " + photos.string() + "\n"
                                        "wait-scan\n"
                                        "print-folders\n"
                                        "select a.jpg\n"
                                        "virtual-folder new Trips\n"
                                        "virtual-folder save\n"
                                        "virtual-folder smart Clips\n"
                                        "virtual-folder rule kind videos\n"
                                        "virtual-folder rule ext mp4 mov\n"
                                        "virtual-folder rule parent trips\n"
                                        "virtual-folder save\n"
                                        "virtual-folder open trips\n"
                                        "print-folders\n"
                                        "virtual-folder drop Trips " + (root / "outside/a.jpg").string() + "\n"
                                        "virtual-folder drop Trips " + (photos / "b.jpg").string() + "\n"
                                        "wait-jobs\n"
                                        "wait 1\n"
                                        "print-folders\n"
                                        "filter kind images\n"
                                        "sort name desc\n"
                                        "group kind\n"
                                        "print-state\n"
                                        "virtual-folder add Nowhere\n"
                                        "virtual-folder rule name X\n"
                                        "virtual-folder new Later\n"
                                        "print-state\n"
                                        "quit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(120s);
  EXPECT_EQ(program.wait(), 0);

  std::vector<std::string> listings, states;
  for (const std::string& line : lines) {
    if (line.starts_with("{\"collection\":")) {
      listings.push_back(line);
    } else if (line.starts_with("{")) {
      states.push_back(line);
    }
  }
  auto trips_id = [&]() -> std::string {
    core::Library library = core::library_parse(root / "data/library.json");
    for (const core::VirtualFolder& f : library.projects.at(0).folders) {
      if (f.name == "Trips") return f.id;
    }
    return "missing";
  };
  ASSERT_EQ(states.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(core::canonical_json_failures(states, root.path()), "");
  // The folder's pictures, filtered, sorted and grouped as the script chose.
  auto viewed = core::parse_json(states[0]);
  ASSERT_TRUE(viewed && viewed->is_object()) << states[0];
  EXPECT_EQ(viewed->find("collection")->as_string(), "folder:" + trips_id());
  EXPECT_EQ(viewed->find("group")->as_string(), "kind");
  EXPECT_FALSE(viewed->find("ascending")->as_bool());
  EXPECT_EQ(core::json_to_compact_text(*viewed->find("groups")), R"x(["Images (3)"])x") << states[0];
  const core::JsonArray& shown = viewed->find("shownNames")->as_array();
  ASSERT_EQ(shown.size(), 3u) << states[0];
  EXPECT_EQ(shown[0].as_string(), "b.jpg") << states[0];
  // The editor opened by the script is the window's open sheet.
  auto state = core::parse_json(states[1]);
  ASSERT_TRUE(state && state->find("sheet")) << states[1];
  EXPECT_EQ(state->find("sheet")->as_string(), "Named");
  ASSERT_EQ(listings.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(listings[0], R"({"collection":"all","folders":[],"shown":4})");
  std::string trips = trips_id();
  EXPECT_EQ(listings[1], R"({"collection":"folder:)" + trips + R"(","folders":[)"
                         R"({"count":1,"excluded":false,"name":"Trips","parent":null,"rules":{},"type":"manual"},)"
                         R"({"count":2,"excluded":false,"name":"Clips","parent":"Trips","rules":{"extensions":["mp4","mov"],"kind":"video"},"type":"smart"}],)"
                         R"("shown":1})");
  EXPECT_EQ(listings[2], R"({"collection":"folder:)" + trips + R"(","folders":[)"
                         R"({"count":3,"excluded":false,"name":"Trips","parent":null,"rules":{},"type":"manual"},)"
                         R"({"count":2,"excluded":false,"name":"Clips","parent":"Trips","rules":{"extensions":["mp4","mov"],"kind":"video"},"type":"smart"}],)"
                         R"("shown":3})");
  EXPECT_EQ(core::canonical_json_failures(listings, root.path()), "");
  for (std::string_view error : {"automation error: virtual-folder add Nowhere: no folder Nowhere",
                                 "automation error: virtual-folder rule name X: no folder sheet"}) {
    EXPECT_NE(std::ranges::find(lines, error), lines.end()) << error << ::testing::PrintToString(lines);
  }

  // On disk: the dropped file was copied under a numbered name beside the older a.jpg, which
  // is untouched; in the saved library the copy, not the older file, joined the folder.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(photos)) names.insert(entry.path().filename());
  ASSERT_EQ(names.size(), 5u) << ::testing::PrintToString(names);
  EXPECT_EQ(core::read_bytes(photos / "a.jpg"), a_before);
  core::Library library = core::library_parse(root / "data/library.json");
  std::set<std::string> members;
  for (const core::MediaFile& file : library.projects.at(0).files) {
    if (std::ranges::find(file.folder_ids, trips) != file.folder_ids.end()) members.insert(file.relative_path);
  }
  ASSERT_EQ(members.size(), 3u) << ::testing::PrintToString(members);
  EXPECT_TRUE(members.contains("a.jpg"));
  EXPECT_TRUE(members.contains("b.jpg"));
  std::string copy;
  for (const std::string& name : members) {
    if (name != "a.jpg" && name != "b.jpg") copy = name;
  }
  EXPECT_TRUE(copy.starts_with("a") && copy.ends_with(".jpg")) << copy;
  EXPECT_EQ(core::read_bytes(photos / copy), core::read_bytes(root / "outside/a.jpg"));
}

}  // namespace
}  // namespace fotarium::app
