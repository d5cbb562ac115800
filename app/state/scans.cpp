#include "app/state/scans.h"

#include <exception>

#include "app/state/app_state.h"
#include "app/state/metadata_results.h"
#include "app/state/selection.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"

namespace fotarium::app {

namespace {

void post_scan_failure(AppState& state, const std::string& project_id, std::string detail) {
  const core::MediaProject* project = core::find_project(state.library, project_id);
  std::string name = project ? project->name : std::string();
  notice_post(state.activities,
              notice_error("scan-" + project_id, "“" + name + "” couldn’t be read", std::move(detail)));
}

void start_scan_thread(AppState& state, ScanRequest request, core::MediaProject snapshot) {
  ScanJob job;
  job.results = state.scan_results_tx;
  job.repaint = state.repaint;
  job.project_id = request.project_id;
  job.snapshot = std::move(snapshot);
  job.snapshot_edit_revision = request.snapshot.edit_revision;
  job.snapshot_metadata_revision = request.snapshot.metadata_revision;
  job.kept_walk = std::move(request.kept_walk);
  if (state.current_project == request.project_id) job.view_request = view_precompute_request(state);
  job.stop = state.stopping;
  bool started = state.threads.start("scan", [job = std::move(job)]() mutable { scan_thread_body(std::move(job)); });
  if (!started) {
    // Left in `scanning`, the project could never be scanned again in this run.
    state.scanning.erase(request.project_id);
    post_scan_failure(state, request.project_id, "The scan couldn’t start.");
  }
}

void scan_and_send(ScanJob& job) {
  core::MediaProject walk;
  if (job.kept_walk) {
    walk = std::move(*job.kept_walk);
  } else {
    auto scanned = core::scan_project_folder(job.snapshot, core::app_storage_folders(), true, *job.stop);
    if (!scanned) {
      std::string text = scanned.error().is_stopped() ? "The scan was stopped." : scanned.error().message;
      job.results.send(ScanResult{job.project_id, std::unexpected(std::move(text))});
      request_repaint(job.repaint);
      return;
    }
    walk = std::move(*scanned);
  }
  ScanViewPrecompute precomputed = scan_view_precompute(walk, job.snapshot, job.view_request);
  ScanSuccess success;
  success.walk = std::move(walk);
  success.merged = std::move(precomputed.merged);
  success.unchanged = precomputed.unchanged;
  success.index = std::move(precomputed.index);
  success.rules = std::move(precomputed.rules);
  success.view = std::move(precomputed.view);
  success.view_request = std::move(job.view_request);
  success.snapshot_edit_revision = job.snapshot_edit_revision;
  success.snapshot_metadata_revision = job.snapshot_metadata_revision;
  job.results.send(ScanResult{job.project_id, std::move(success)});
  request_repaint(job.repaint);
}

}  // namespace

void scan_thread_body(ScanJob job) {
  try {
    scan_and_send(job);
  } catch (const std::exception&) {
    // Short of memory, most likely. Without a result the project would stay among those
    // being scanned, and could never be scanned again in this run.
    job.results.send(ScanResult{job.project_id, std::unexpected(std::string(
                                                    "The scan couldn’t finish. The previous scan was kept."))});
    request_repaint(job.repaint);
  }
}

void start_queued_scans(AppState& state) {
  std::size_t budget = snapshot_budget_per_frame;
  for (auto it = state.scan_queue.begin(); it != state.scan_queue.end() && budget > 0;) {
    SnapshotProgress progress = snapshot_project_records(it->snapshot, state.library, budget);
    switch (progress.kind) {
      case SnapshotProgress::Kind::pending:
        ++it;
        break;
      case SnapshotProgress::Kind::gone:
        state.scanning.erase(it->project_id);
        it = state.scan_queue.erase(it);
        break;
      case SnapshotProgress::Kind::complete: {
        ScanRequest request = std::move(*it);
        it = state.scan_queue.erase(it);
        start_scan_thread(state, std::move(request), std::move(progress.project));
        break;
      }
    }
  }
  if (!state.scan_queue.empty()) request_repaint(state.repaint);
}

void drain_scan_results(AppState& state) {
  while (std::optional<ScanResult> result = state.scan_results_rx.try_recv()) {
    apply_scan_result(state, std::move(*result));
  }
  if (state.scanning.empty()) state.metadata_log.clear();
}

void apply_scan_result(AppState& state, ScanResult result) {
  const std::string& id = result.project_id;
  if (!result.outcome) {
    state.scanning.erase(id);
    post_scan_failure(state, id, std::move(result.outcome.error()));
    return;
  }
  ScanSuccess& s = *result.outcome;
  if (state.library.revision != s.snapshot_edit_revision) {
    // The library was edited while the scan ran: the same scan again, on a fresh
    // snapshot, without a second walk of the folder.
    ScanRequest again;
    again.project_id = id;
    again.snapshot.id = id;
    again.kept_walk = std::move(s.walk);
    state.scan_queue.push_back(std::move(again));
    request_repaint(state.repaint);
    drop_later(state, std::move(s));
    return;
  }
  state.scanning.erase(id);
  std::vector<std::string> warnings = s.walk.warnings;
  if (s.unchanged) {
    drop_later(state, std::move(s));
  } else {
    bool facts_landed = state.library.metadata_revision != s.snapshot_metadata_revision;
    if (facts_landed) {
      for (const auto& [revision, updates] : state.metadata_log) {
        if (revision > s.snapshot_metadata_revision) apply_facts_to_projects(std::span(&s.merged, 1), updates);
      }
    }
    bool current = state.current_project == id;
    std::optional<ViewRequest> request_now = current ? view_precompute_request(state) : std::nullopt;
    auto old = core::replace_project(state.library, std::move(s.merged));
    if (old) {
      drop_later(state, std::move(*old));
      mark_library_dirty(state);
      if (current) {
        const FileIndex& index = s.index;
        prune_selection(state, [&](const std::string& file_id) { return index.contains(file_id); });
        drop_later(state, std::exchange(state.file_index, std::move(s.index)));
        state.file_index_key = std::pair(state.library.structure_revision, id);
        if (s.rules) {
          std::optional<std::vector<std::string>> collapsed;
          if (s.view_request) collapsed = s.view_request->collapsed;
          state.folder_rules_precomputed =
              FolderRulesPrecomputed{id, state.library.structure_revision, std::move(collapsed), std::move(*s.rules)};
        }
        // A view evaluated without those facts serves only a view that does not show them.
        if (s.view && s.view_request && request_now && *s.view_request == *request_now &&
            (!facts_landed || view_key(state).metadata == 0)) {
          drop_later(state, std::exchange(state.view_files, std::move(s.view)));
          state.view_key = view_key(state);
        }
      }
    }
    drop_later(state, std::move(s));
  }
  if (!warnings.empty()) {
    notice_post(state.activities, notice_error("scan-" + id, "Some files couldn’t be read", warnings.front()));
  }
}

}  // namespace fotarium::app
