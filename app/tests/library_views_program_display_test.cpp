// The whole program on a virtual display, driven by a script through the library's views:
// the grid scrolled, the list, the viewer stepped, zoomed, rated and flagged with keys, a
// video played, the inspector. Each step leaves a screenshot in the test artifacts; the
// printed states and the saved library are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/tests/program_process.h"
#include "core/catalogue/library.h"
#include "core/persist/json.h"
#include "testing/canonical_json.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(LibraryViewsProgram, AScriptScrollsTheGridOpensTheListStepsRatesZoomsPlaysAndInspects) {
  core::TempFolder root;
  fs::path photos = root / "photos";
  fs::create_directories(photos);
  // Photos of a camera's size class and odd shapes, a name in another script (sorted last),
  // and a video with sound: enough rows for the grid to scroll.
  for (int i = 0; i < 24; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.jpg", i);
    std::string size = i == 3 ? "1200x300" : i == 5 ? "300x1200" : "1600x1067";
    ASSERT_EQ(core::run_command("convert -size " + size + " plasma:fractal -quality 80 " +
                                core::shell_quoted(photos / name)).status, 0);
  }
  ASSERT_EQ(core::run_command("convert -size 640x480 xc:'rgb(40,120,200)' " +
                              core::shell_quoted(photos / "写真 δ.jpg")).status, 0);
  ASSERT_EQ(core::run_command("ffmpeg -loglevel error -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi "
                              "-i sine=frequency=440 -t 3 -pix_fmt yuv420p -c:v libx264 -c:a aac " +
                              core::shell_quoted(photos / "zz.mp4")).status, 0);
  fs::path shots = root / "shots";
  fs::create_directories(shots);
  auto shot = [&](const char* name) { return "screenshot " + (shots / name).string() + "\nprint-state\n"; };
  std::ofstream(root / "script.txt")
      << "window 1280 800\nadd-folder " << photos.string() << "\nwait-scan\nwait-thumbnails 30\nsort name\n"
      << shot("1-grid.png") << "scroll 900\nwait 0.3\n" << shot("2-grid-scrolled.png")
      << "view list\nwait 0.3\n" << shot("3-list.png") << "view grid\nwait 0.3\n"
      << "select first\npreview\nwait 1\n" << shot("4-viewer.png")
      << "key Right\nwait 0.3\nkey Right\nwait 0.5\n" << shot("5-viewer-third.png")
      << "key ctrl+9\nwait 0.5\n" << shot("6-viewer-actual-size.png")
      << "key ctrl+0\nkey 4\nwait 0.3\nkey x\nwait 0.5\n" << shot("7-viewer-rated.png")
      << "key End\nwait 0.5\nkey Left\nwait 1.2\nvideo-preview print\n" << shot("8-video.png")
      << "preview close\nwait 0.3\ninspector\nwait 0.5\n" << shot("9-inspector.png")
      << "quit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(150s), reports;
  EXPECT_EQ(program.wait(), 0) << ::testing::PrintToString(lines);
  for (const std::string& line : lines) {
    if (line.starts_with("{")) reports.push_back(line);
    EXPECT_FALSE(line.starts_with("automation error")) << line;
  }
  ASSERT_EQ(reports.size(), 9u) << ::testing::PrintToString(lines);
  EXPECT_EQ(core::canonical_json_failures(reports, root.path()), "");
  for (const char* name : {"1-grid.png", "2-grid-scrolled.png", "3-list.png", "4-viewer.png", "5-viewer-third.png",
                           "6-viewer-actual-size.png", "7-viewer-rated.png", "8-video.png", "9-inspector.png"}) {
    // The window is 1280 × 800 points; the screenshot has as many pixels as the display's
    // scale gives them.
    std::string size =
        core::command_output("identify -format '%w %h' " + core::shell_quoted(shots / name)).value_or("");
    int width = 0, height = 0;
    EXPECT_EQ(std::sscanf(size.c_str(), "%d %d", &width, &height), 2) << name;
    EXPECT_GE(width, 1280) << name;
    EXPECT_EQ(width * 800, height * 1280) << name << " " << size;
    std::error_code ignored;
    fs::copy_file(shots / name, fs::path(FOTARIUM_TEST_ARTIFACTS) / ("library-views-" + std::string(name)),
                  fs::copy_options::overwrite_existing, ignored);
  }

  EXPECT_EQ(report_field(reports[0], "shown"), "26") << reports[0];
  EXPECT_EQ(report_field(reports[0], "preview"), "null");
  EXPECT_NE(report_field(reports[1], "gridTop"), report_field(reports[0], "gridTop")) << "the grid scrolled";
  EXPECT_EQ(report_field(reports[2], "view"), R"("list")");
  EXPECT_NE(report_field(reports[3], "preview"), "null") << "the viewer is open";
  EXPECT_EQ(report_field(reports[4], "selected"), R"(["p02.jpg"])") << "two steps from the first photo";
  // A rating and a reject move on when the setting says so; the marks went to the third
  // photo and to the one after it either way.
  EXPECT_EQ(report_field(reports[6], "counts").find(R"("rejects":1)") != std::string::npos, true) << reports[6];
  EXPECT_EQ(report_field(reports[7], "selected"), R"(["zz.mp4"])") << "End reaches the last file, and Left the video before it";
  EXPECT_EQ(report_field(reports[8], "preview"), "null") << "the viewer closed";
  bool played = false;
  for (const std::string& line : lines) {
    // The video plays as it opens: a second later it is playing and frames have arrived.
    if (line.starts_with("automation: video-preview playing=true") && line.find("frames=0") == std::string::npos) {
      played = true;
    }
  }
  EXPECT_TRUE(played) << ::testing::PrintToString(lines);

  core::Library library = core::library_parse(root / "data/library.json");
  ASSERT_EQ(library.projects.size(), 1u);
  std::map<std::string, const core::MediaFile*> by_name;
  for (const core::MediaFile& file : library.projects[0].files) by_name[file.name] = &file;
  ASSERT_TRUE(by_name.contains("p02.jpg"));
  EXPECT_EQ(by_name["p02.jpg"]->rating, 4);
  int rejected = 0;
  for (const auto& [name, file] : by_name) rejected += file->flag == core::Flag::Reject;
  EXPECT_EQ(rejected, 1);
}

}  // namespace
}  // namespace fotarium::app
