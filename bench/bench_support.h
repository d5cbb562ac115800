// What the benchmarks share: the BENCH_SCALE factor, the best of a few timed runs and
// the way a time is printed. Their files go into a TempFolder (testing/temp_folder.h).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/catalogue/library_json.h"
#include "core/settings.h"
#include "testing/run_command.h"

namespace fotarium::core {

// BENCH_SCALE as a factor above 0 and at most `largest`; 1 when it is unset or outside.
inline double bench_scale(double largest = std::numeric_limits<double>::infinity()) {
  const char* text = std::getenv("BENCH_SCALE");
  if (text == nullptr || *text == '\0') return 1.0;
  double value = std::atof(text);
  return value > 0 && value <= largest ? value : 1.0;
}

// The best of `runs` runs of `work` in milliseconds; `untimed` runs after each, outside
// the clock.
template <typename Work, typename Untimed>
double best_ms(int runs, Work work, Untimed untimed) {
  double best = std::numeric_limits<double>::max();
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
    untimed();
  }
  return best;
}

template <typename Work>
double best_ms(int runs, Work work) {
  return best_ms(runs, work, [] {});
}

// Runs a command line of an outside tool the benchmark measures against; when it fails,
// the benchmark ends with the tool's own words.
inline void run_or_exit(const std::string& command) {
  CommandResult result = run_command(command + " 2>&1");
  if (result.status != 0) {
    std::fprintf(stderr, "failed (%d): %s\n%s", result.status, command.c_str(), result.output.c_str());
    std::exit(1);
  }
}

// One time as a figure line, "name: 12.3 ms".
// The program's data folder under `root` holding one project, which it opens at start:
// library.json and settings.json. False when either cannot be written.
inline bool write_one_project_data(const std::filesystem::path& root, MediaProject project) {
  Library library;
  std::string id = project.id;
  library.projects.push_back(std::move(project));
  if (!library_write_json(root / "data/library.json", library)) return false;
  Settings settings = default_settings();
  settings.library.last_project = id;
  return settings_to_json(settings, root / "data/settings.json").has_value();
}

inline void print_ms(std::string_view name, double ms) { fmt::print("{}: {:.1f} ms\n", name, ms); }

}  // namespace fotarium::core
