// The stand-alone viewer in the whole program: a script opens a folder as the file manager
// would, rates a photo and quits; the next run finds the rating kept for the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_process.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> run_script(const core::TempFolder& root, const std::string& script) {
  std::ofstream(root / "script.txt") << script;
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines;
  auto deadline = Program::Clock::now() + 60s;
  while (auto line = program.line(deadline)) lines.push_back(*line);
  EXPECT_EQ(program.wait(), 0);
  return lines;
}

TEST(ViewerProgram, MarksGivenInAViewerFolderAreKeptAtQuitAndComeBackNextTime) {
  core::TempFolder root;
  std::filesystem::create_directories(root / "pics");
  for (const char* name : {"a.jpg", "b.jpg"}) {
    ASSERT_EQ(core::run_command("convert -size 48x32 xc:'rgb(20,90,160)' " + core::shell_quoted(root / "pics" / name))
                  .status,
              0);
  }
  std::string folder = (root / "pics").string();

  std::vector<std::string> first =
      run_script(root, "viewer-open " + folder + "/b.jpg\nprint-viewer\nrate 1 4\nquit\n");
  std::vector<std::string> reports;
  for (const std::string& line : first) {
    if (line.starts_with("{")) reports.push_back(line);
  }
  ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(first);
  EXPECT_EQ(reports[0],
            R"({"collection":"all","files":2,"inLibraryJson":false,"keptMarks":0,"mode":"Cull","project":"pics",)"
            R"("projects":1,"selected":["b.jpg"],"viewer":true,"warnings":[]})");
  for (const char* step : {"automation: rate 1 4", "automation: quit"}) {
    EXPECT_NE(std::ranges::find(first, step), first.end()) << step << ": " << ::testing::PrintToString(first);
  }

  std::vector<std::string> second = run_script(root, "viewer-open " + folder + "\nprint-viewer\nquit\n");
  auto report = std::ranges::find_if(second, [](const std::string& line) { return line.starts_with("{"); });
  ASSERT_NE(report, second.end()) << ::testing::PrintToString(second);
  EXPECT_NE(report->find(R"("keptMarks":1,)"), std::string::npos) << *report;
  EXPECT_NE(report->find(R"("inLibraryJson":false,)"), std::string::npos) << "a viewer folder never joins the library";
  EXPECT_EQ(core::canonical_json_failures({reports[0], *report}, root.path()), "");
}

}  // namespace
}  // namespace fotarium::app
