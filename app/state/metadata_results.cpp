#include "app/state/metadata_results.h"

#include <fmt/format.h>

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "app/state/app_state.h"
#include "core/catalogue/library.h"
#include "core/scan/paths.h"

namespace fotarium::app {

namespace {

bool usable_location(const core::GpsPosition& p) {
  return std::isfinite(p.latitude) && std::isfinite(p.longitude) && p.latitude >= -90 && p.latitude <= 90 &&
         p.longitude >= -180 && p.longitude <= 180 && !(p.latitude == 0 && p.longitude == 0);
}

// Puts a file's facts into its record; whether anything changed.
bool apply_facts(core::MediaFile& file, const FileFacts& facts) {
  auto after = std::tie(file.captured, file.width, file.height, file.duration, file.gps, file.panorama);
  auto was = std::make_tuple(file.captured, file.width, file.height, file.duration, file.gps, file.panorama);
  if (facts.panorama != PanoramaFact::undetermined) file.panorama = facts.panorama == PanoramaFact::yes;
  // Both sizes are set, 0 when unknown: a record whose facts were read is not asked again.
  file.width = facts.width.value_or(0);
  file.height = facts.height.value_or(0);
  if (facts.captured.kind == CapturedFact::Kind::time) file.captured = facts.captured.ms;
  if (facts.duration) file.duration = facts.duration;
  if (facts.location && usable_location(*facts.location)) file.gps = facts.location;
  return after != was;
}

bool needs_facts(const core::MediaFile& file) {
  if (file.kind != core::MediaKind::Video && file.kind != core::MediaKind::Image) return false;
  if (!file.width) return true;
  // A picture twice as wide as high may be a 360° panorama, which only its facts tell.
  return file.kind == core::MediaKind::Image && !file.panorama && file.height && *file.height != 0 &&
         static_cast<std::uint64_t>(*file.width) == 2ull * *file.height;
}

}  // namespace

std::string metadata_request_key(const core::MediaFile& file) {
  return fmt::format("{}|{}|{}", file.id, file.size, file.modified);
}

bool apply_facts_to_projects(std::span<core::MediaProject> projects, const std::vector<FileFacts>& updates) {
  std::unordered_map<std::string_view, const FileFacts*> by_path;
  std::unordered_set<std::size_t> lengths;
  for (const FileFacts& update : updates) {
    by_path[update.path] = &update;
    lengths.insert(update.path.size());
  }
  bool changed = false;
  for (core::MediaProject& project : projects) {
    for (core::MediaFile& file : project.files) {
      // Most records are not in the batch; their length alone says so.
      if (!lengths.contains(file.path.size())) continue;
      auto found = by_path.find(file.path);
      if (found == by_path.end()) continue;
      changed |= apply_facts(file, *found->second);
    }
  }
  return changed;
}

bool metadata_work_pending(const AppState& state) {
  return state.metadata_request_next || !state.metadata.facts_in_flight.empty() || !state.metadata_pending.empty();
}

void drain_metadata_results(AppState& state) {
  MetadataState& metadata = state.metadata;
  while (std::optional<MetadataResult> result = metadata.results.try_recv()) {
    if (auto* facts = std::get_if<FileFacts>(&*result)) {
      metadata.facts_in_flight.erase(facts->key);
      metadata.facts_done.insert(facts->key);
      if (facts->captured.kind != CapturedFact::Kind::unreadable) state.metadata_pending.push_back(std::move(*facts));
    } else {
      auto& details = std::get<DetailsResult>(*result);
      metadata.details[core::normalize_path_key(details.path)] = std::move(details.details);
    }
  }
}

void apply_metadata_updates(AppState& state, std::chrono::steady_clock::time_point now) {
  if (state.metadata_pending.empty()) return;
  if (!state.metadata.facts_in_flight.empty()) {
    if (now < state.metadata_applied_at || now - state.metadata_applied_at <= metadata_batch_interval) return;
  }
  std::vector<MetadataUpdate> updates = std::exchange(state.metadata_pending, {});
  state.metadata_applied_at = now;
  if (!apply_facts_to_projects(state.library.projects, updates)) return;
  ++state.metadata_revision;
  ++state.library.metadata_revision;
  mark_library_dirty_with_facts(state, now);
  // A scan that runs meanwhile takes them into its result (scans.h).
  if (!state.scanning.empty()) state.metadata_log.emplace_back(state.library.metadata_revision, std::move(updates));
}

void request_metadata(AppState& state) {
  std::pair<std::uint64_t, std::optional<std::string>> key{state.library.structure_revision, state.current_project};
  if (state.metadata_request_key != key) {
    state.metadata_request_key = key;
    state.metadata_request_next = 0;
  }
  if (!state.metadata_request_next) return;
  const core::MediaProject* project =
      state.current_project ? core::find_project(state.library, *state.current_project) : nullptr;
  if (!project) {
    state.metadata_request_next.reset();
    return;
  }
  MetadataState& metadata = state.metadata;
  std::size_t from = std::min(*state.metadata_request_next, project->files.size());
  std::size_t to = from + std::min(metadata_requests_per_frame, project->files.size() - from);
  std::vector<MetadataJob> jobs;
  for (std::size_t i = from; i < to; ++i) {
    const core::MediaFile& file = project->files[i];
    if (!needs_facts(file)) continue;
    std::string request_key = metadata_request_key(file);
    if (metadata.facts_done.contains(request_key) || !metadata.facts_in_flight.insert(request_key).second) continue;
    jobs.push_back(MetadataJob{MetadataJob::Kind::facts, std::move(request_key), file.path, file.kind});
  }
  if (to < project->files.size()) {
    state.metadata_request_next = to;
    request_repaint(state.repaint);
  } else {
    state.metadata_request_next.reset();
  }
  if (jobs.empty()) return;
  {
    std::lock_guard lock(metadata.queue->mutex);
    for (MetadataJob& job : jobs) metadata.queue->facts.push_back(std::move(job));
  }
  metadata.queue->wake.notify_all();
}

}  // namespace fotarium::app
