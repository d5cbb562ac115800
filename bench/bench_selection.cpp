// The selection of a large view: 100,000 files (BENCH_SCALE shrinks them) in folders of
// 250, every file shown, sorted by name. Each edit of the selection is timed as the
// window does it, and so are the two calls the views make every frame while nothing
// changed. Goals: 50 ms or less per edit and its undo, 0.05 ms or less per frame call.
//
// Prints:
//   files                    the number of files in the view
//   select_all_ms            Select All over the whole view; best of several runs
//   shift_range_ms           a click, then a Shift-click 60% of the view further on
//   ctrl_shift_range_ms      a Ctrl+Shift-click adding a range of 10% of the view
//   move_focus_shift_ms      Shift+Down (one row of 8) at the middle of a large range
//   toggle_mark_ms           marking 10,000 selected files as the window does, with its
//                            undo step; toggle_mark_undo_ms takes it back
//   view_rebuild_ms          (best of the runs) the view evaluated again after such an edit (the view's
//                            own cache, as the next frame does it; see bench_view)
//   selected_rebuild_ms      then the first selected-files list (10,000 records copied)
//   selected_cached_ms       one per-frame selected-files call with nothing changed (mean)
//   project_summary_ms       one per-frame summary call with nothing changed (mean)
#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/selection.h"
#include "bench/bench_support.h"
#include "core/scan/scan.h"

using namespace fotarium;

namespace {

constexpr int runs = 5;

core::MediaProject make_project(std::size_t file_count) {
  core::MediaProject project;
  project.id = "p1";
  project.name = "Pictures";
  project.path = "/home/anna/Pictures";
  project.files.reserve(file_count);
  for (std::size_t i = 0; i < file_count; ++i) {
    std::string path = fmt::format("{}/{:02} Trip {}/IMG_{:06}.{}", 2000 + i / 10'000, i / 250 % 40 + 1, i / 250,
                                   i, i % 7 == 0 ? "mp4" : "jpg");
    core::MediaFile file = core::make_media_file(project, path, 2'000'000 + i, 1.7e12);
    file.favorite = i % 20 == 0;
    project.files.push_back(std::move(file));
  }
  core::sort_files_naturally(project.files);
  return project;
}

// The mean of one call in milliseconds over many calls.
template <typename Call>
double mean_ms(int calls, Call call) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call();
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count() / calls;
}

}  // namespace

int main() {
  const auto file_count = static_cast<std::size_t>(100'000 * core::bench_scale(10));
  app::AppState state;
  state.library.projects.push_back(make_project(file_count));
  state.current_project = "p1";
  const std::vector<std::string> view = app::view_file_ids(state);  // the view is evaluated here, untimed
  const std::size_t n = view.size();
  fmt::print("files: {}\n", n);
  auto reset = [&] {
    app::clear_selection(state);
    state.threads.reap();
  };

  core::print_ms("select_all_ms", core::best_ms(runs, [&] { app::select_all(state); }, reset));

  core::print_ms("shift_range_ms", core::best_ms(
                                       runs,
                                       [&] {
                                         app::click_select(state, view[n / 10], false, false);
                                         app::click_select(state, view[n * 7 / 10], false, true);
                                       },
                                       reset));
  auto ranged = [&] {
    reset();
    app::click_select(state, view[n / 10], false, false);
    app::click_select(state, view[n * 7 / 10], false, true);
    state.selection_anchor = view[n * 8 / 10];
  };
  ranged();
  core::print_ms("ctrl_shift_range_ms",
                 core::best_ms(runs, [&] { app::click_select(state, view[n * 9 / 10 - 1], true, true); }, ranged));
  app::click_select(state, view[n / 10], false, false);
  app::click_select(state, view[n * 6 / 10], false, true);
  core::print_ms("move_focus_shift_ms", core::best_ms(runs, [&] { app::move_focus(state, 8, true); }));

  // 10,000 selected files: a Shift range from the start of the view.
  reset();
  app::click_select(state, view[0], false, false);
  app::click_select(state, view[std::min<std::size_t>(n, 10'000) - 1], false, true);
  std::vector<std::string> chosen = app::selected_files(state);
  app::selected_files_cached(state);
  double rebuild = 1e9, view_rebuild = 1e9;
  // Mark as the window does (one undo step), then undo it; each untimed half also rebuilds
  // the view and the selected list as the next frame would.
  auto next_frame = [&] {
    auto start = std::chrono::steady_clock::now();
    app::current_view_files(state);
    auto viewed = std::chrono::steady_clock::now();
    app::selected_files_cached(state);
    std::chrono::duration<double, std::milli> view_took = viewed - start;
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - viewed;
    view_rebuild = std::min(view_rebuild, view_took.count());
    rebuild = std::min(rebuild, took.count());
  };
  core::print_ms("toggle_mark_ms", core::best_ms(runs, [&] { app::toggle_mark(state, chosen); },
                                                 [&] {
                                                   next_frame();
                                                   app::undo(state);
                                                 }));
  if (state.redo_stack.size() != 1 || state.redo_stack.back().label != "Mark") std::exit(1);
  app::toggle_mark(state, chosen);
  core::print_ms("toggle_mark_undo_ms", core::best_ms(runs, [&] { app::undo(state); },
                                                      [&] {
                                                        next_frame();
                                                        app::toggle_mark(state, chosen);
                                                      }));
  core::print_ms("view_rebuild_ms", view_rebuild);
  core::print_ms("selected_rebuild_ms", rebuild);

  app::selected_files_cached(state);
  app::project_summary(state);
  std::size_t seen = 0;
  fmt::print("selected_cached_ms: {:.6f} ms\n",
             mean_ms(100'000, [&] { seen += app::selected_files_cached(state)->size(); }));
  fmt::print("project_summary_ms: {:.6f} ms\n", mean_ms(100'000, [&] { seen += app::project_summary(state).files; }));
  return seen == 0 ? 1 : 0;
}
