// Saving a library of 100,000 files while metadata results land: frames run 60 times a
// second in real time, the facts of 20 files arrive each frame and are applied every
// 0.5 s, and a rating is changed 2 s in. BENCH_SCALE shrinks the library.
//
// Prints:
//   saved_after_change_ms   from the rating's change to library.json holding it
//   longest_snapshot_ms     the longest save_state call of a frame that copied records (at
//                           most 2500), and the median and 99th percentile of those calls
//                           (snapshot_p50_ms, snapshot_p99_ms) and the quickest
//                           (snapshot_best_ms); on a busy machine the
//                           longest one shows the scheduler as much as the copy
//   longest_metadata_ms     the longest batch of facts put into the records
//   files                   the library's size
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/metadata_results.h"
#include "bench/bench_support.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"
#include "testing/temp_folder.h"

using namespace fotarium;
using Clock = std::chrono::steady_clock;

int main() {
  core::TempFolder folder;
  std::size_t files = static_cast<std::size_t>(100'000 * core::bench_scale());
  app::AppState state;
  core::MediaProject project;
  project.id = "p";
  project.name = "Pictures";
  project.path = "/home/anna/Pictures";
  project.files.reserve(files);
  for (std::size_t i = 0; i < files; ++i) {
    project.files.push_back(core::make_media_file(project, fmt::format("{}/IMG_{:05}.JPG", 2015 + i % 9, i), 3'000'000 + i,
                                                  1.6e12 + static_cast<double>(i) * 1000));
  }
  state.library.projects.push_back(std::move(project));
  state.library.source_path = folder / "library.json";
  state.saved_revision = app::library_save_revision(state.library);
  state.metadata.facts_in_flight.insert("reads go on");

  Clock::time_point start = Clock::now();
  state.metadata_applied_at = start;
  double longest_save = 0, longest_metadata = 0;
  std::vector<double> copying_frames;
  std::optional<Clock::time_point> changed_at;
  std::uint64_t changed_revision = 0;
  std::size_t next = 0;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    std::this_thread::sleep_until(start + frame * std::chrono::microseconds(16667));
    for (int i = 0; i < 20; ++i, next = (next + 1) % files) {
      app::FileFacts facts;
      facts.path = state.library.projects[0].files[next].path;
      facts.width = 4000 + frame % 7;
      facts.height = 3000;
      state.metadata_pending.push_back(std::move(facts));
    }
    auto t0 = Clock::now();
    app::apply_metadata_updates(state, t0);
    auto t1 = Clock::now();
    if (frame == 120) {
      auto changed = core::project_apply_mark(state.library, "p", {state.library.projects[0].files[files - 1].id}, true, 4);
      if (!changed) return 1;
      app::mark_library_dirty(state);
      changed_at = Clock::now();
      changed_revision = app::library_save_revision(state.library);
    }
    bool copying = state.snapshot.has_value();
    app::save_state(state, false, t1);
    auto t2 = Clock::now();
    copying = copying || state.snapshot.has_value();
    longest_metadata = std::max(longest_metadata, std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (copying) {
      copying_frames.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      longest_save = std::max(longest_save, copying_frames.back());
    }
    bool idle = false;
    {
      std::lock_guard lock(state.saver->mutex);
      idle = !state.saver->running;
    }
    if (changed_at && state.saved_revision >= changed_revision && idle) {
      core::print_ms("saved_after_change_ms", std::chrono::duration<double, std::milli>(Clock::now() - *changed_at).count());
      std::ranges::sort(copying_frames);
      core::print_ms("longest_snapshot_ms", longest_save);
      core::print_ms("snapshot_best_ms", copying_frames.front());
      core::print_ms("snapshot_p50_ms", copying_frames[copying_frames.size() / 2]);
      core::print_ms("snapshot_p99_ms", copying_frames[copying_frames.size() * 99 / 100]);
      core::print_ms("longest_metadata_ms", longest_metadata);
      fmt::print("files: {}\n", files);
      return 0;
    }
  }
  fmt::print("saved_after_change_ms: never\n");
  return 1;
}
