// Scripts run by the whole program on a virtual display over a generated library: their
// reports, screenshots, input and quitting as a test harness sees them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/automation/input_commands.h"
#include "app/automation/runner.h"
#include "app/tests/display_window.h"
#include "app/tests/program_process.h"
#include "app/tests/screen_colors.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/icons.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "core/persist/json.h"
#include "core/scan/scan.h"
#include "core/settings.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A library of one current project over real files: two photos, a PNG and a short video.
void make_library(const std::filesystem::path& root) {
  std::filesystem::path photos = root / "photos";
  std::filesystem::create_directories(photos);
  for (auto [name, colour] : {std::pair{"b.jpg", "red"}, std::pair{"a.jpg", "blue"}, std::pair{"c.png", "green"}}) {
    ASSERT_EQ(core::run_command("convert -size 40x30 xc:" + std::string(colour) + " " +
                                core::shell_quoted(photos / name)).status,
              0);
  }
  std::ofstream(photos / "clip.mp4") << "not really a video";
  core::Library library;
  core::MediaProject project;
  project.id = "p1";
  project.name = "Holiday";
  project.path = photos.string();
  for (const char* name : {"a.jpg", "b.jpg", "c.png", "clip.mp4"}) {
    project.files.push_back(core::make_media_file(project, name, std::filesystem::file_size(photos / name), 1.6e12));
  }
  library.projects.push_back(std::move(project));
  ASSERT_TRUE(core::library_write_json(root / "data/library.json", library));
  core::Settings settings = core::default_settings();
  settings.library.last_project = "p1";
  ASSERT_TRUE(core::settings_to_json(settings, root / "data/settings.json"));
}

// The report with its status text (which holds the files' sizes) checked by its start and
// then left out.
std::string report_without_status(const std::string& line, const std::string& status_start) {
  auto parsed = core::parse_json(line);
  if (!parsed || !parsed->is_object()) return "not an object: " + line;
  core::JsonObject object = parsed->as_object();
  const core::Json* status = parsed->find("status");
  if (!status || !status->is_string() || !status->as_string().starts_with(status_start)) {
    return "status not starting " + status_start + ": " + line;
  }
  object.erase("status");
  return core::json_to_compact_text(core::Json(std::move(object)));
}

std::string report(std::string_view shown_names, std::string_view counts) {
  return R"({"ascending":true,"collection":"all","counts":{)" + std::string(counts) +
         R"(},"gridTop":0.0,"group":"none","groups":[],"marked":0,"metadataPending":0,"preview":null,)"
         R"("project":"Holiday","projects":1,"search":"","selected":[],"sheet":"None","shown":)" +
         std::to_string(std::count(shown_names.begin(), shown_names.end(), ',') + (shown_names.empty() ? 0 : 1)) +
         R"(,"shownNames":[)" + std::string(shown_names) +
         R"(],"sort":"name","thumbnailsPending":0,"undo":null,"uploadedFilter":"velporas.com","view":"grid"})";
}

TEST(AutomationScripts, ReportsScreenshotsInputAndQuitAsTheHarnessSeesThem) {
  core::TempFolder root;
  make_library(root.path());
  std::filesystem::path shot = root / "shots/deep/shot.png";
  std::ofstream(root / "script.txt") << "wait-scan\n"
                                        "wait-thumbnails 10\n"
                                        "print-state\n"
                                        "filter kind images\n"
                                        "print-state\n"
                                        "filter format PNG,,\n"
                                        "print-state\n"
                                        "filter stars 9\n"
                                        "print-state\n"
                                        "filter clear\n"
                                        "filter date fortnight\n"
                                        "print-state\n"
                                        "screenshot " + shot.string() + "\n"
                                        "key ctrl+a nosuchkey\n"
                                        "tap 20 20 double\n"
                                        "drag 10 10 200 100\n"
                                        "scroll 120\n"
                                        "frame-times\n"
                                        "Print-state\n"
                                        "filter stars 2\n"
                                        "quit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(90s);
  EXPECT_EQ(program.wait(), 0);

  std::vector<std::string> reports, others;
  for (const std::string& line : lines) (line.starts_with("{") ? reports : others).push_back(line);
  std::string all_counts =
      R"("all":4,"images":3,"nearby":0,"notUploaded":4,"onVelporas":0,"picks":0,"rejects":0,"videos":1)";
  std::vector<std::string> expected = {
      report(R"("a.jpg","b.jpg","c.png","clip.mp4")", all_counts),
      report(R"("a.jpg","b.jpg","c.png")", all_counts),
      report(R"("c.png")", all_counts),
      report("", all_counts),
      report(R"("a.jpg","b.jpg","c.png","clip.mp4")", all_counts),
  };
  ASSERT_EQ(reports.size(), expected.size()) << ::testing::PrintToString(lines);
  std::vector<std::string> status_starts = {"4 files", "3 of 4 files", "1 of 4 files", "0 of 4 files", "4 files"};
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(report_without_status(reports[i], status_starts[i]), expected[i]) << i;
  }

  std::vector<std::string> wanted = {
      "automation: filter date fortnight",
      "automation error: filter date fortnight: filter date any|today|yesterday|24h|7d|30d|week|month|year",
      "automation: saved " + shot.string() + " (1320×820)",
      "automation error: key ctrl+a nosuchkey: unknown key nosuchkey",
      "automation error: Print-state: unknown command",
  };
  for (const std::string& line : wanted) {
    EXPECT_NE(std::find(others.begin(), others.end(), line), others.end()) << line << "\n"
                                                                            << ::testing::PrintToString(others);
  }
  auto times = std::find_if(others.begin(), others.end(), [](auto& l) { return l.starts_with("frame times over "); });
  ASSERT_NE(times, others.end());
  std::regex summary(R"(frame times over \d+ frames: median \d+\.\d ms, 95% \d+\.\d ms, max \d+\.\d ms)");
  EXPECT_TRUE(std::regex_match(*times, summary))
      << *times;
  // The tap and the drag hold the script: the lines after them run frames later.
  EXPECT_EQ(others.back(), "automation: quit");

  // Every report reads back and prints again byte for byte in Python's canonical form.
  EXPECT_EQ(core::canonical_json_failures(reports, root.path()), "");

  auto identify = core::command_output("identify -format '%m %w %h %[channels]' " + core::shell_quoted(shot));
  EXPECT_EQ(identify, "PNG 1320 820 srgba");
  // The empty root panel shows the light palette's background.
  std::string pixel = core::command_output("convert " + core::shell_quoted(shot) +
                                    " -format '%[fx:int(255*p{600,400}.r)] %[fx:int(255*p{600,400}.g)] "
                                    "%[fx:int(255*p{600,400}.b)]' info:")
                          .value_or("");
  ui::kit::Color background = ui::theme_colors(false).background;
  testing::Rgb seen{};
  ASSERT_EQ(std::sscanf(pixel.c_str(), "%d %d %d", &seen.r, &seen.g, &seen.b), 3) << pixel;
  EXPECT_LE(testing::distance(seen, {background.r, background.g, background.b}), 1) << pixel;

  // Quitting wrote everything out at once, the filter changed just before it too.
  core::Settings settings = core::settings_read_file(root / "data/settings.json");
  ASSERT_TRUE(settings.library.filters.contains("p1"));
  EXPECT_EQ(settings.library.filters.at("p1").min_rating, 2);
  core::Library library = core::library_parse(root / "data/library.json");
  ASSERT_EQ(library.projects.size(), 1u);
  EXPECT_EQ(library.projects[0].files.size(), 4u);
}

// A script that orders, groups, selects and switches the view: the reports follow each
// change, and quitting leaves the view settings on disk.
TEST(AutomationScripts, ViewAndSelectionCommandsShowInTheReportAndTheSettings) {
  core::TempFolder root;
  make_library(root.path());
  std::ofstream(root / "script.txt") << "wait-scan\n"
                                        "sort name desc\n"
                                        "group kind\n"
                                        "select B.JPG clip.mp4\n"
                                        "sheet trash\n"
                                        "print-state\n"
                                        "select a.jpg missing.jpg\n"
                                        "view list\n"
                                        "sheet\n"
                                        "group Day\n"
                                        "search clip\n"
                                        "select-all\n"
                                        "print-state\n"
                                        "deselect\n"
                                        "search\n"
                                        "collection favorites\n"
                                        "thumb-size 1000\n"
                                        "sidebar off\n"
                                        "print-state\n"
                                        "quit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(90s);
  EXPECT_EQ(program.wait(), 0);

  std::vector<std::string> reports, errors, printed;
  for (const std::string& line : lines) {
    if (line.starts_with("{")) printed.push_back(line);
    if (line.starts_with("{")) reports.push_back(report_without_status(line, ""));
    if (line.starts_with("automation error: ")) errors.push_back(line);
  }
  EXPECT_EQ(core::canonical_json_failures(printed, root.path()), "");
  // The counts are those of what the collection and the search leave.
  auto counts = [](int images, int videos) {
    return R"x("counts":{"all":)x" + std::to_string(images + videos) + R"x(,"images":)x" + std::to_string(images) +
           R"x(,"nearby":0,"notUploaded":)x" + std::to_string(images + videos) +
           R"x(,"onVelporas":0,"picks":0,"rejects":0,"videos":)x" + std::to_string(videos) + "}";
  };
  std::vector<std::string> expected = {
      // Groups follow the order's direction too.
      R"x({"ascending":false,"collection":"all",)x" + counts(3, 1) +
          R"x(,"gridTop":0.0,"group":"kind","groups":["Videos (1)","Images (3)"],"marked":0,"metadataPending":0,)x"
          R"x("preview":null,"project":"Holiday","projects":1,"search":"","selected":["clip.mp4","b.jpg"],)x"
          R"x("sheet":"TrashFiles","shown":4,"shownNames":["clip.mp4","c.png","b.jpg","a.jpg"],"sort":"name",)x"
          R"x("thumbnailsPending":0,"undo":null,"uploadedFilter":"velporas.com","view":"grid"})x",
      R"x({"ascending":false,"collection":"all",)x" + counts(0, 1) +
          R"x(,"gridTop":0.0,"group":"kind","groups":["Videos (1)"],"marked":0,"metadataPending":0,)x"
          R"x("preview":null,"project":"Holiday","projects":1,"search":"clip","selected":["clip.mp4"],)x"
          R"x("sheet":"None","shown":1,"shownNames":["clip.mp4"],"sort":"name",)x"
          R"x("thumbnailsPending":0,"undo":null,"uploadedFilter":"velporas.com","view":"list"})x",
      R"x({"ascending":false,"collection":"favorites",)x" + counts(0, 0) +
          R"x(,"gridTop":0.0,"group":"kind","groups":[],"marked":0,"metadataPending":0,)x"
          R"x("preview":null,"project":"Holiday","projects":1,"search":"","selected":[],)x"
          R"x("sheet":"None","shown":0,"shownNames":[],"sort":"name",)x"
          R"x("thumbnailsPending":0,"undo":null,"uploadedFilter":"velporas.com","view":"list"})x",
  };
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(errors, (std::vector<std::string>{"automation error: select a.jpg missing.jpg: 1 of 2 names found",
                                              "automation error: group Day: group none|day|month|kind|location|"
                                              "folder|rating"}));

  core::Settings settings = core::settings_read_file(root / "data/settings.json");
  EXPECT_EQ(settings.library.sort, core::SortKey::Name);
  EXPECT_FALSE(settings.library.ascending);
  EXPECT_EQ(settings.library.group, core::GroupBy::Kind);
  EXPECT_EQ(settings.library.view, core::ViewMode::List);
  EXPECT_EQ(settings.library.thumbnail_size, 400.0f);
  EXPECT_FALSE(settings.window.sidebar_shown);
}

// Marks and their undo and redo, as the report shows them after each step and in the
// marked files' collection.
TEST(AutomationScripts, MarkUndoAndRedoShowInTheReport) {
  core::TempFolder root;
  make_library(root.path());
  std::ofstream(root / "script.txt") << "wait-scan\n"
                                        "select c.png A.JPG\n"
                                        "mark\n"
                                        "print-state\n"
                                        "undo\n"
                                        "print-state\n"
                                        "redo\n"
                                        "print-state\n"
                                        "collection marked\n"
                                        "print-state\n"
                                        "select c.png\n"
                                        "mark\n"
                                        "print-state\n"
                                        "quit\n";
  Program program(root.path(), root / "script.txt");
  std::vector<std::string> lines = program.lines_until_end(90s);
  EXPECT_EQ(program.wait(), 0);
  std::vector<std::string> printed, reports;
  for (const std::string& line : lines) {
    if (!line.starts_with("{")) continue;
    printed.push_back(line);
    reports.push_back(report_without_status(line, ""));
  }
  EXPECT_EQ(core::canonical_json_failures(printed, root.path()), "");

  const std::string all = R"("a.jpg","b.jpg","c.png","clip.mp4")";
  const std::string counts = R"("all":4,"images":3,"nearby":0,"notUploaded":4,"onVelporas":0,"picks":0,"rejects":0,"videos":1)";
  auto with = [](std::string line, std::string_view from, std::string_view to) {
    std::size_t at = line.find(from);
    return at == std::string::npos ? "no " + std::string(from) : line.replace(at, from.size(), to);
  };
  auto step = [&](std::string line, int marked, std::string_view selected, std::string_view undo) {
    line = with(line, R"("marked":0)", R"("marked":)" + std::to_string(marked));
    line = with(line, R"("selected":[])", R"("selected":[)" + std::string(selected) + "]");
    return with(line, R"("undo":null)", R"("undo":)" + std::string(undo));
  };
  std::string marked_only = with(report(R"("a.jpg","c.png")",
                                        R"("all":2,"images":2,"nearby":0,"notUploaded":2,"onVelporas":0,"picks":0,"rejects":0,"videos":0)"),
                                 R"("collection":"all")", R"("collection":"marked")");
  std::vector<std::string> expected = {
      step(report(all, counts), 2, R"("a.jpg","c.png")", R"("Mark")"),
      step(report(all, counts), 0, R"("a.jpg","c.png")", "null"),
      step(report(all, counts), 2, R"("a.jpg","c.png")", R"("Mark")"),
      step(marked_only, 2, R"("a.jpg","c.png")", R"("Mark")"),
      // Unmarked, the file leaves the collection and the selection with it.
      step(with(with(with(marked_only, R"("shownNames":["a.jpg","c.png"])", R"("shownNames":["a.jpg"])"),
                     R"("shown":2)", R"("shown":1)"),
                R"("all":2,"images":2,"nearby":0,"notUploaded":2)", R"("all":1,"images":1,"nearby":0,"notUploaded":1)"),
           1, "", R"("Unmark")"),
  };
  EXPECT_EQ(reports, expected) << ::testing::PrintToString(lines);
}

// A script's taps reach a button on the real window the way the system's pointer does: the
// hook moves the pointer the toolkit reads before the frame.
TEST(AutomationScripts, TapsAndRightClicksReachAButtonThroughThePointerTheToolkitReads) {
  auto window = testing::open_test_window(600, 400, "1.5");
  ASSERT_TRUE(window);
  AutomationRunner runner = automation_from_text("");
  AutomationPointer pointer;
  int clicks = 0, secondary = 0;
  ui::kit::Rect button;
  auto frame = [&] {
    window->frame(
        [&](ui::kit::Context& ctx) {
          ctx.area("root", ui::kit::Layer::background, ctx.screen_rect(), [&](ui::kit::Ui& u) {
            ui::kit::Response r = ui::action_button(u, ui::no_icon, "Press", ui::ButtonLook::primary, true);
            button = r.rect;
            clicks += r.clicked;
            secondary += r.secondary_clicked;
          });
        },
        false,
        [&](ImGuiIO& io) {
          feed_automation_input(&runner, window->context().input(), pointer);
          apply_automation_pointer(pointer, io);
        });
  };
  // Frames until the queue is delivered, and one more.
  auto drain = [&] {
    for (int i = 0; i < 30; ++i) {
      {
        std::lock_guard lock(automation_queues().input_mutex);
        if (automation_queues().input.empty()) break;
      }
      frame();
    }
    frame();
  };
  frame();
  ASSERT_GT(button.GetWidth(), 0);
  ui::kit::Vec2 centre = button.GetCenter();
  inject_tap(centre.x, centre.y, false, false, {});
  drain();
  EXPECT_EQ(clicks, 1);
  inject_tap(centre.x, centre.y, true, true, {});
  drain();
  EXPECT_EQ(clicks, 3) << "a double tap is two clicks";
  inject_tap(button.Max.x + 40, button.Max.y + 40, false, false, {});
  drain();
  EXPECT_EQ(clicks, 3) << "beside the button";
  inject_secondary_click(centre.x, centre.y);
  drain();
  EXPECT_EQ(secondary, 1);
  EXPECT_EQ(clicks, 3);
  // A drag that starts on the button and ends away from it is no click.
  inject_drag(centre.x, centre.y, centre.x + 300, centre.y + 200, false, false, 0);
  drain();
  EXPECT_EQ(clicks, 3);
}

}  // namespace
}  // namespace fotarium::app
