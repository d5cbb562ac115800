#include "app/state/file_job_results.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/selection.h"
#include "app/state/transfers.h"
#include "core/catalogue/library.h"
#include "core/scan/paths.h"

namespace fotarium::app {

namespace {

constexpr std::size_t shown_failures = 3;

void apply_recycle_job(AppState& state, const FileJobView& job) {
  std::vector<std::string> sources;
  RecycledFiles change;
  for (const FileJobItem& item : job.done_items) {
    sources.push_back(item.from.native());
    if (item.to) change.items.emplace_back(item.from.native(), item.to->native());
    // A RAW file's sidecar went to the Trash with it and comes back with it.
    if (item.sidecar_from && item.sidecar_to) change.items.emplace_back(item.sidecar_from->native(), item.sidecar_to->native());
  }
  change.records = core::take_files_by_paths(state.library, sources);
  if (!change.items.empty()) push_undo(state, move_to_trash_label, std::move(change));
}

void apply_transfer_item(AppState& state, const FileJobView& job, const std::filesystem::path& from,
                         const std::filesystem::path& to) {
  const bool moved = job.kind == FileJobKind::Move || job.kind == FileJobKind::Rename;
  std::optional<core::FileFacts> facts = core::file_facts(to);
  if (!facts) return;
  (void)core::project_add_files(state.library, from.native(), to.native(), moved, *facts, false);
  if (!moved || core::paths_equal(from.native(), to.native())) return;
  // The record followed the file: none is left behind at a path that is now empty.
  (void)core::take_files_by_paths(state.library, {from.native()});
  thumbnails_forget_path(state.thumbnails, from.native());
  if (state.upload_history_move_path) state.upload_history_move_path(from.native(), to.native());
}

void post_job_notice(AppState& state, const FileJobView& job) {
  std::string key = fmt::format("files-{}", job.id);
  if (!job.failures.empty()) {
    std::string detail;
    std::size_t count = std::min(job.failures.size(), shown_failures);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) detail += '\n';
      detail += job.failures[i].name + ": " + job.failures[i].reason;
    }
    notice_post(state.activities, notice_error(std::move(key), job.message, std::move(detail)));
  } else if (job.state == FileJobState::Done) {
    notice_post(state.activities, notice_info(std::move(key), job.message, ""));
  }
}

}  // namespace

std::optional<std::uint64_t> start_copy_or_move(AppState& state, const std::vector<std::filesystem::path>& sources,
                                                const std::filesystem::path& destination, bool move,
                                                TransferDone done) {
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& source : sources) {
    std::optional<core::FileFacts> facts = core::file_facts(source);
    if (facts && facts->is_file && !facts->is_link) files.push_back(source);
  }
  if (files.empty()) {
    notice_post(state.activities, notice_error("transfer", "Nothing to copy",
                                               "Only files can be copied or moved; folders are left as they are."));
    return std::nullopt;
  }
  std::string label = disk_folder_label(state, destination.native());
  std::uint64_t id = move ? fileops_queue_move(*state.file_jobs, std::move(files), destination, std::move(label))
                          : fileops_queue_copy(*state.file_jobs, std::move(files), destination, std::move(label));
  if (done) state.transfer_done[id] = std::move(done);
  return id;
}

void collect_file_job_results(AppState& state) {
  std::vector<FileJobView> finished = fileops_take_finished(*state.file_jobs);
  if (finished.empty()) return;
  for (const FileJobView& job : finished) {
    if (job.kind == FileJobKind::Recycle) {
      apply_recycle_job(state, job);
    } else {
      for (const FileJobItem& item : job.done_items) {
        if (item.to) apply_transfer_item(state, job, item.from, *item.to);
      }
      // Whoever waits on the job learns the names the files really got, which differ from
      // the sources' names when a name was taken at the destination.
      if (auto waiting = state.transfer_done.extract(job.id)) {
        std::vector<std::filesystem::path> destinations;
        for (const FileJobItem& item : job.done_items) {
          if (item.to) destinations.push_back(*item.to);
        }
        waiting.mapped()(state, destinations);
      }
    }
    post_job_notice(state, job);
    fileops_remove(*state.file_jobs, job.id);
  }
  state.library_dirty_since = std::chrono::steady_clock::now();

  std::unordered_set<std::string> current;
  if (state.current_project) {
    if (const core::MediaProject* project = core::find_project(state.library, *state.current_project)) {
      for (const core::MediaFile& file : project->files) current.insert(file.id);
    }
  }
  prune_selection(state, [&](const std::string& id) { return current.contains(id); });
}

}  // namespace fotarium::app
