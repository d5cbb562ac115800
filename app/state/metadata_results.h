// The window's side of the metadata workers, three steps of the state poll: take their
// results, apply the facts to the library's records in batches (at once when no read is
// in flight, else at most every 0.5 s, since each batch walks every record), and queue
// reads for the current project's files that still lack their facts, each once a run,
// going through the project 2500 records a frame.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "app/state/metadata.h"
#include "core/catalogue/model.h"

namespace fotarium::app {

struct AppState;

inline constexpr std::chrono::milliseconds metadata_batch_interval{500};
// Records looked at per frame when reads are chosen: a project of 100,000 files is gone
// through in 40 frames instead of stalling one (and the first) for a tenth of a second.
inline constexpr std::size_t metadata_requests_per_frame = 2500;

// "{id}|{size}|{modified}": a file read again after it changed is not held back.
std::string metadata_request_key(const core::MediaFile& file);

// Puts a batch of facts into every record, in these projects, whose path one of them
// names (a later fact of a path wins); whether any record changed.
bool apply_facts_to_projects(std::span<core::MediaProject> projects, const std::vector<FileFacts>& updates);

// Reads are being chosen, are in flight or wait to be applied.
bool metadata_work_pending(const AppState& state);

void drain_metadata_results(AppState& state);
void apply_metadata_updates(AppState& state,
                            std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
void request_metadata(AppState& state);

}  // namespace fotarium::app
