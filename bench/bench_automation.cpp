// An automation script of 1,000 lines run by the program on a library of 100,000 files
// (BENCH_SCALE shrinks it): filters changed and the state reported, as test scripts do.
// Run under a display (xvfb-run).
//
// Prints:
//   automation_line_ms      wall time per script line, from the line after the scan to
//                           the last one, the report lines' printing included
//   automation_report_ms    the time per "print-state" line (each evaluates the view
//                           and lists every shown file's name)
//   automation_change_ms    the time per other line (a filter change)
//   the program's own "frame times over …" line for the frames of the run
//   files
#include <fstream>

#include <fmt/format.h>

#include "app/tests/program_process.h"
#include "bench/bench_support.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "core/scan/scan.h"
#include "core/settings.h"
#include "testing/temp_folder.h"

using namespace fotarium;
using Clock = std::chrono::steady_clock;

int main() {
  core::TempFolder root;
  std::size_t files = static_cast<std::size_t>(100'000 * core::bench_scale());
  std::filesystem::path photos = root / "photos";
  std::filesystem::create_directories(photos);
  core::MediaProject project;
  project.id = "p";
  project.name = "Pictures";
  project.path = photos.string();
  for (std::size_t i = 0; i < files; ++i) {
    std::string name = fmt::format("IMG_{:06}.{}", i, i % 10 == 0 ? "mp4" : "jpg");
    std::ofstream(photos / name);
    project.files.push_back(core::make_media_file(project, name, 0, 1.6e12));
  }
  core::Library library;
  library.projects.push_back(std::move(project));
  if (!core::library_write_json(root / "data/library.json", library)) return 1;
  core::Settings settings = core::default_settings();
  settings.library.last_project = "p";
  if (!core::settings_to_json(settings, root / "data/settings.json")) return 1;

  // Filter changes with a report after every tenth, as a test script interleaves them.
  constexpr int kLines = 1000;
  int reports = 0;
  {
    std::ofstream script(root / "script.txt");
    script << "wait-scan\nframe-times\necho start\n";
    const char* changes[] = {"filter kind images", "filter stars 3", "filter stars 0", "filter kind all",
                             "filter favorites", "filter favorites off", "filter format jpg", "filter format all",
                             "filter kind videos"};
    for (int i = 0; i < kLines; ++i) {
      if (i % 10 == 9) {
        script << "print-state\n";
        ++reports;
      } else {
        script << changes[i % std::size(changes)] << "\n";
      }
    }
    // The frame that ran the lines ends after them; a short wait lets the ring take it in.
    script << "echo end\nwait 0.3\nframe-times\nquit\n";
  }

  app::Program program(root.path(), root / "script.txt");
  Clock::time_point deadline = Clock::now() + std::chrono::minutes(10);
  std::optional<Clock::time_point> start, end, report_start;
  double report_ms = 0;
  std::string frame_times;
  while (auto line = program.line(deadline)) {
    Clock::time_point now = Clock::now();
    if (*line == "automation: echo start") start = now;
    if (*line == "automation: echo end") end = now;
    if (*line == "automation: print-state") report_start = now;
    if (line->starts_with("{") && report_start) {
      report_ms += std::chrono::duration<double, std::milli>(now - *report_start).count();
      report_start.reset();
    }
    if (line->starts_with("frame times over ") && end) frame_times = *line;
  }
  if (program.wait() != 0 || !start || !end) {
    std::fprintf(stderr, "the script did not run to its end\n");
    return 1;
  }
  double total_ms = std::chrono::duration<double, std::milli>(*end - *start).count();
  core::print_ms("automation_line_ms", total_ms / kLines);
  core::print_ms("automation_report_ms", report_ms / reports);
  fmt::print("automation_change_ms: {:.3f} ms\n", (total_ms - report_ms) / (kLines - reports));
  fmt::print("{}\nfiles: {}\n", frame_times, files);
  return 0;
}
