// The whole program on a virtual display renaming, copying, moving and trashing files
// through the file menu, the keys and their sheets: the files on disk,
// the saved catalogue and the printed states must agree, and a clash, a bad name and each
// way of cancelling must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/tests/program_process.h"
#include "core/catalogue/library.h"
#include "core/persist/json.h"
#include "platform/files/mounts.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::set<std::string> files_below(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).native());
  }
  return names;
}

TEST(FileSheetsProgram, RenameCopyMoveAndTrashThroughTheSheetsAgreeOnDiskInTheCatalogueAndInTheReports) {
  core::TempFolder root;
  fs::path photos = root / "photos";
  fs::create_directories(photos / "sub");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "sub/inside.jpg"}) {
    ASSERT_EQ(core::run_command("convert -size 320x240 plasma:fractal " + core::shell_quoted(photos / name)).status, 0);
  }
  // The Trash of this run, in its own folder.
  core::ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").string());

  // Keys reach the window one frame apart, as a user's would; two presses of one key in one
  // frame count once.
  auto keys = [](std::initializer_list<const char*> names) {
    std::string script;
    for (const char* name : names) script += std::string("key ") + name + "\nwait 0.1\n";
    return script;
  };
  // The sheet's rows in Tab order: the project, its folder "sub", then the computer's disks,
  // then "Other Folder…", the primary button and Cancel. The program sees the disks this
  // test sees.
  std::size_t disks = platform::files::writable_disks().size();
  std::string to_primary;
  for (std::size_t i = 0; i < disks + 2; ++i) to_primary += keys({"Tab"});
  // The file menu of the first tile (at (425, 300) in the fresh, sorted view): a right click,
  // then a tap on "Copy To…". The menu is taller than the 800-point window, so it starts at
  // the window's top: "Copy To…" is its 14th row, 474 points down.
  const std::string copy_from_menu = "tap 425 300 right\nwait 0.3\ntap 505 474\n";
  // Choosing the row "sub" and pressing the primary button.
  std::string choose_sub = "wait 0.3\n" + keys({"Tab", "Tab", "Return"}) + to_primary + keys({"Return"});
  std::string to_other_folder;
  for (std::size_t i = 0; i < disks + 3; ++i) to_other_folder += keys({"Tab"});
  fs::path exports = root / "Exports";
  fs::create_directories(exports);
  std::ofstream(root / "script.txt")
      << "window 1280 800\nadd-folder " << photos.string() << "\nwait-scan\nsort name\n"
      // 0: copy a.jpg (the first tile) into sub
      << copy_from_menu << choose_sub << "wait-jobs\nwait 0.5\nprint-state\n"
      // 1: move b.jpg into sub
      << "select b.jpg\nsheet move\n" << choose_sub << "wait-jobs\nwait 0.5\nprint-state\n"
      // 2: rename c.jpg with F2: the stem is selected, typing replaces it
      << "select c.jpg\nwait 0.1\n" << keys({"F2"}) << "wait 0.3\ntype Beach\nwait 0.1\n" << keys({"Return"}) << "wait 0.3\nprint-state\n"
      // 3: a name with a separator is refused and the sheet stays
      << "select d.jpg\nsheet rename\nwait 0.3\n" << keys({"ctrl+a"}) << "type ../d.jpg\nwait 0.1\n"
      << keys({"Return"}) << "wait 0.3\nprint-state\n" << keys({"Escape"})
      // 4: a clash is refused and the sheet stays
      << "sheet rename\nwait 0.3\n" << keys({"ctrl+a"}) << "type Beach.jpg\nwait 0.1\n" << keys({"Return"})
      << "wait 0.3\nprint-state\n" << keys({"Escape"})
      // 5: typed, then cancelled
      << "sheet rename\nwait 0.3\ntype zzz\nwait 0.1\n" << keys({"Escape"}) << "wait 0.3\nprint-state\n"
      // 6: the Delete key asks first, and Enter alone does not trash; 7: the focused danger
      // button does
      << keys({"Delete"}) << "wait 0.3\n" << keys({"Return"}) << "wait 0.3\nprint-state\n"
      << keys({"Tab", "Return"}) << "wait-jobs\nwait 0.5\nprint-state\n"
      // 8: a copy cancelled with Escape after choosing a row, and one whose picker is cancelled
      << "select a.jpg\nsheet copy\nwait 0.3\n" << keys({"Tab", "Tab", "Return", "Escape"})
      << "sheet copy\nwait 0.3\npick-folder cancel\n" << to_other_folder << keys({"Return", "Escape"})
      << "wait 0.3\nprint-state\n"
      // 9: "Other Folder…" copies at once into the folder it gives
      << "sheet copy\nwait 0.3\npick-folder " << exports.string() << "\n" << to_other_folder << keys({"Return"})
      << "wait-jobs\nwait 0.5\nprint-state\n"
      << "quit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(150s), reports;
  EXPECT_EQ(program.wait(), 0) << ::testing::PrintToString(lines);
  for (const std::string& line : lines) {
    if (line.starts_with("{")) reports.push_back(line);
    EXPECT_FALSE(line.starts_with("automation error")) << line;
  }
  ASSERT_EQ(reports.size(), 10u) << ::testing::PrintToString(lines);

  const char* closed = R"("None")";
  const char* rename_open = R"("Rename")";
  EXPECT_EQ(report_field(reports[0], "sheet"), closed);
  EXPECT_EQ(report_field(reports[1], "sheet"), closed);
  EXPECT_EQ(report_field(reports[2], "sheet"), closed);
  EXPECT_NE(report_field(reports[2], "shownNames").find("Beach.jpg"), std::string::npos) << reports[2];
  EXPECT_EQ(report_field(reports[3], "sheet"), rename_open) << "a bad name keeps the sheet open";
  EXPECT_EQ(report_field(reports[4], "sheet"), rename_open) << "a clash keeps the sheet open";
  EXPECT_EQ(report_field(reports[5], "sheet"), closed);
  EXPECT_EQ(report_field(reports[5], "selected"), R"(["d.jpg"])") << "nothing renamed";
  EXPECT_EQ(report_field(reports[6], "sheet"), R"("TrashFiles")") << "Enter alone leaves the Trash sheet open";
  EXPECT_EQ(report_field(reports[7], "sheet"), closed);
  EXPECT_EQ(report_field(reports[8], "sheet"), closed);
  EXPECT_EQ(report_field(reports[9], "sheet"), closed);
  EXPECT_TRUE(fs::exists(exports / "a.jpg")) << "Other Folder… copied at once";

  const std::set<std::string> expected{"Beach.jpg", "a.jpg", "sub/a.jpg", "sub/b.jpg", "sub/inside.jpg"};
  EXPECT_EQ(files_below(photos), expected);
  EXPECT_EQ(files_below(exports), std::set<std::string>{"a.jpg"});
  EXPECT_TRUE(fs::exists(root / "xdg/Trash/files/d.jpg"));
  EXPECT_EQ(report_field(reports[8], "shown"), std::to_string(expected.size())) << reports[8];

  core::Library library = core::library_parse(root / "data/library.json");
  ASSERT_EQ(library.projects.size(), 1u);
  std::set<std::string> catalogued;
  for (const core::MediaFile& file : library.projects[0].files) catalogued.insert(file.relative_path);
  EXPECT_EQ(catalogued, expected);
}

}  // namespace
}  // namespace fotarium::app
