// An automation script of 1,000 lines of "select", "mark" and "print-state" run by the
// program on a library of 100,000 files (BENCH_SCALE shrinks it), as test scripts
// interleave them. Run under a display (xvfb-run).
//
// Prints:
//   automation_line_ms      wall time per script line, from the line after the scan to
//                           the last one, the report lines' printing included
//   automation_select_ms    the time per "select" line
//   automation_mark_ms      the time per "mark" line (one undo step each)
//   automation_report_ms    the time per "print-state" line (the view, its counts and
//                           every shown file's name)
//   the program's own "frame times over …" line for the frames of the run
//   files
#include <fstream>
#include <map>

#include <fmt/format.h>

#include "app/tests/program_process.h"
#include "bench/bench_support.h"
#include "core/catalogue/library.h"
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
  if (!core::write_one_project_data(root.path(), std::move(project))) return 1;

  // Lines of the three kinds in turn: a selection of a few files by name or of the first
  // ones, its mark, and a report.
  constexpr int kLines = 1000;
  {
    std::ofstream script(root / "script.txt");
    script << "wait-scan\nframe-times\necho start\n";
    for (int i = 0; i < kLines; ++i) {
      switch (i % 3) {
        case 0:
          if (i % 2 == 0) {
            script << fmt::format("select IMG_{:06}.jpg IMG_{:06}.jpg\n", (i * 7919 + 1) % files,
                                  (i * 104729 + 3) % files);
          } else {
            script << "select first " << (1 + i % 5) << "\n";
          }
          break;
        case 1:
          script << "mark\n";
          break;
        default:
          script << "print-state\n";
          break;
      }
    }
    // The frame that ran the lines ends after them; a short wait lets the ring take it in.
    script << "echo end\nwait 0.3\nframe-times\nquit\n";
  }

  app::Program program(root.path(), root / "script.txt");
  Clock::time_point deadline = Clock::now() + std::chrono::minutes(10);
  std::optional<Clock::time_point> start, end, line_start;
  std::string current;
  std::map<std::string, std::pair<double, int>> by_command;
  std::string frame_times;
  // A line's time runs from its echo to the echo of the next one.
  auto close_line = [&](Clock::time_point now) {
    if (!line_start || current.empty()) return;
    auto& [ms, count] = by_command[current];
    ms += std::chrono::duration<double, std::milli>(now - *line_start).count();
    ++count;
  };
  while (auto line = program.line(deadline)) {
    Clock::time_point now = Clock::now();
    if (!line->starts_with("automation: ")) {
      if (line->starts_with("frame times over ") && end) frame_times = *line;
      continue;
    }
    std::string command = line->substr(12);
    if (command == "echo end") {
      close_line(now);
      end = now;
      line_start.reset();
      continue;
    }
    if (start && !end) close_line(now);
    if (command == "echo start") start = now;
    if (start && !end && command != "echo start") {
      current = command.substr(0, command.find(' '));
      line_start = now;
    }
  }
  if (program.wait() != 0 || !start || !end) {
    std::fprintf(stderr, "the script did not run to its end\n");
    return 1;
  }
  double total_ms = std::chrono::duration<double, std::milli>(*end - *start).count();
  fmt::print("automation_line_ms: {:.3f} ms\n", total_ms / kLines);
  for (const char* command : {"select", "mark", "print-state"}) {
    auto [ms, count] = by_command[command];
    std::string name = std::string(command) == "print-state" ? "report" : command;
    fmt::print("automation_{}_ms: {:.3f} ms\n", name, count ? ms / count : 0.0);
  }
  fmt::print("{}\nfiles: {}\n", frame_times, files);
  return 0;
}
