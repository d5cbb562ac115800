// Scans: a project's catalogue brought up to date with its folder. The window copies the
// project's records into a snapshot a budget a frame, then a "scan" thread walks the
// folder and merges the walk into the snapshot, and the state poll puts the merged
// project in place when the library has not been edited since the snapshot began;
// otherwise it queues the same scan again with the walk kept, so the folder is walked
// only once. Facts read from the files that landed meanwhile are put into the merged
// project as they were put into the library: they stream in for as long as the files
// are read, and a scan that had to wait for their end could wait for minutes.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/state/repaint.h"
#include "app/state/saving.h"
#include "app/state/view_cache.h"
#include "core/catalogue/model.h"
#include "core/channel.h"

namespace fotarium::app {

struct AppState;

struct ScanRequest {
  std::string project_id;
  PartialProject snapshot;                    // filled a budget a frame
  std::optional<core::MediaProject> kept_walk;  // a re-run skips the walk
};

struct ScanSuccess {
  core::MediaProject walk;
  core::MediaProject merged;
  bool unchanged = false;
  FileIndex index;
  std::optional<FolderRules> rules;
  std::shared_ptr<const ViewFiles> view;
  std::optional<ViewRequest> view_request;
  std::uint64_t snapshot_edit_revision = 0;
  std::uint64_t snapshot_metadata_revision = 0;
};

struct ScanResult {
  std::string project_id;
  std::expected<ScanSuccess, std::string> outcome;
};

// Everything one "scan" thread owns.
struct ScanJob {
  core::Sender<ScanResult> results;
  Repaint repaint;
  std::string project_id;
  core::MediaProject snapshot;
  std::uint64_t snapshot_edit_revision = 0;      // the library's when the snapshot began
  std::uint64_t snapshot_metadata_revision = 0;
  std::optional<core::MediaProject> kept_walk;
  std::optional<ViewRequest> view_request;
  std::shared_ptr<const std::atomic<bool>> stop;
};

void scan_thread_body(ScanJob job);

// Step 1 of the poll: snapshots within the frame's budget, then one thread per finished
// snapshot.
void start_queued_scans(AppState& state);
// Step 2 of the poll: every result waiting in the channel, in order.
void drain_scan_results(AppState& state);
void apply_scan_result(AppState& state, ScanResult result);


}  // namespace fotarium::app
