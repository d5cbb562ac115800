#include "app/state/job_results.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/file_targets.h"
#include "app/state/library_edits.h"
#include "app/state/tool_jobs.h"
#include "core/scan/paths.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

std::string shown_name(const std::filesystem::path& path) {
  return core::decode_utf8_lossy(path.filename().native());
}

bool activity_on_board(const ActivityBoard& board, std::uint64_t id) {
  return std::ranges::any_of(board.activities, [&](const ActivityHandle& handle) { return handle.id == id; });
}

// The result of a collected job with new files; its lock is held by the caller.
JobResult tool_job_result(const AppState& state, const ToolJob& job,
                          const std::vector<std::filesystem::path>& outputs) {
  JobResult result;
  result.file = library_file_for_path(state, outputs.front());
  if (job.kind == ToolKind::OptimizeVideos) {
    std::uint64_t saved = 0;
    for (std::size_t i = 0; i < std::min(job.inputs.size(), job.outputs.size()); ++i) {
      if (!job.outputs[i].path) continue;
      // A copy that came out larger saved nothing; it does not eat into the others' savings.
      if (job.inputs[i].size > job.outputs[i].size) saved += job.inputs[i].size - job.outputs[i].size;
    }
    constexpr std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
    result.detail = core::format_size(static_cast<std::int64_t>(std::min(saved, largest))) + " smaller in all";
  } else {
    for (std::size_t i = 0; i < std::min<std::size_t>(outputs.size(), 2); ++i) {
      if (i > 0) result.detail += ", ";
      result.detail += shown_name(outputs[i]);
    }
  }
  result.title = fmt::format("{}: {}", tool_kind_label(job.kind), core::format_count(outputs.size(), "file"));
  result.key = fmt::format("tools-{}", job.id);
  result.play = outputs.front();
  result.outputs = outputs;
  return result;
}

void collect_tool_job(AppState& state, ToolJob& job) {
  if (!job.done || job.collected || activity_on_board(state.activities, job.activity_id)) return;
  job.collected = true;
  std::vector<std::filesystem::path> outputs;
  for (const ToolOutput& output : job.outputs) {
    if (output.path) outputs.push_back(*output.path);
  }
  for (const std::filesystem::path& output : outputs) library_add_new_file(state, output);
  if (job.kind == ToolKind::OptimizeVideos && job.recycle_originals) {
    // Only originals whose smaller copy exists go; a video that failed stays where it is.
    std::vector<std::filesystem::path> originals;
    for (std::size_t i = 0; i < std::min(job.inputs.size(), job.outputs.size()); ++i) {
      if (job.outputs[i].path) originals.push_back(job.inputs[i].path);
    }
    if (!originals.empty()) fileops_queue_recycle(*state.file_jobs, std::move(originals));
  }
  if (outputs.empty()) return;
  std::string notice_key = fmt::format("job-{}", job.activity_id);
  std::erase_if(state.activities.notices, [&](const Notice& notice) { return notice.key == notice_key; });
  recent_jobs_note(tool_job_result(state, job, outputs));
}

}  // namespace

std::vector<JobResult>& recent_jobs() {
  thread_local std::vector<JobResult> results;
  return results;
}

void recent_jobs_note(JobResult result) {
  std::vector<JobResult>& results = recent_jobs();
  std::erase_if(results, [&](const JobResult& r) { return r.key == result.key; });
  results.insert(results.begin(), std::move(result));
  if (results.size() > recent_jobs_limit) results.resize(recent_jobs_limit);
}

void recent_jobs_remove(std::string_view key) {
  std::erase_if(recent_jobs(), [&](const JobResult& r) { return r.key == key; });
}

std::optional<core::MediaFile> library_file_for_path(const AppState& state, const std::filesystem::path& path) {
  std::string key = core::normalize_path_key(path.native());
  for (const core::MediaProject& project : state.library.projects) {
    for (const core::MediaFile& file : project.files) {
      if (core::path_matches_key(file.path, key)) return file;
    }
  }
  return std::nullopt;
}

void collect_tool_jobs(AppState& state, ToolJobRegistry& registry) {
  for (const std::shared_ptr<SharedToolJob>& shared : tool_jobs_list(registry)) {
    std::lock_guard lock(shared->mutex);
    collect_tool_job(state, shared->job);
  }
}

void reel_jobs_poll(AppState&) {}
void send_jobs_poll(AppState&) {}

std::shared_ptr<void>& reel_sheet_stash() {
  thread_local std::shared_ptr<void> stash;
  return stash;
}

std::shared_ptr<void>& send_sheet_stash() {
  thread_local std::shared_ptr<void> stash;
  return stash;
}

void clear_closed_sheet_stashes(const Sheet& open) {
  if (!std::holds_alternative<sheet::MakeReel>(open)) reel_sheet_stash().reset();
  if (!std::holds_alternative<sheet::MakeSmaller>(open)) send_sheet_stash().reset();
}

void jobs_collect(AppState& state) {
  reel_jobs_poll(state);
  send_jobs_poll(state);
  collect_tool_jobs(state, tool_jobs());
  clear_closed_sheet_stashes(state.sheet);
}

}  // namespace fotarium::app
