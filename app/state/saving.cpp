#include "app/state/saving.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

#include "app/state/app_state.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "core/persist/data_folders.h"
#include "platform/failure_code.h"
#include "platform/named_thread.h"

namespace fotarium::app {

namespace {

// The system's message with its code, as the notices show it.
std::string error_text(const std::error_code& error) {
  return fmt::format("{} ({:#010x})", error.message(), platform::failure_code_from_errno(error.value()));
}

void hand_to_saver(AppState& state, SaveJob job) {
  std::shared_ptr<Saver> saver = state.saver;
  std::optional<SaveJob> replaced;
  {
    std::lock_guard lock(saver->mutex);
    replaced = std::exchange(saver->pending, std::move(job));
    if (saver->running) {
      saver.reset();
    } else {
      saver->running = true;
    }
  }
  if (replaced) drop_later(state, std::move(*replaced));
  if (!saver) return;
  // The thread before this one has given up its running flag and is at its very end.
  if (state.save_thread.joinable()) state.save_thread.join();
  try {
    state.save_thread = platform::start_named_thread("save", [saver] { saver_thread_body(*saver); });
  } catch (const std::system_error&) {
    saver_thread_body(*saver);
  }
}

void continue_snapshot(AppState& state, bool force, std::uint64_t revision, std::chrono::steady_clock::time_point now) {
  LibrarySnapshot& snapshot = *state.snapshot;
  std::size_t budget = force ? unlimited_budget : snapshot_budget_per_frame;
  if (snapshot.structure_revision != state.library.structure_revision ||
      (force && snapshot.revision != revision)) {
    // Records copied from another structure (or, when forced, an older revision) start over.
    drop_later(state, std::move(snapshot.finished));
    snapshot = LibrarySnapshot{{}, {}, revision, state.library.structure_revision, state.library.revision, false};
  }
  const auto& projects = state.library.projects;
  while (snapshot.finished.size() < projects.size()) {
    if (!snapshot.copying) snapshot.copying.emplace().id = projects[snapshot.finished.size()].id;
    SnapshotProgress progress =
        snapshot_project_records(*snapshot.copying, state.library, budget, SnapshotRestart::structure_change);
    if (progress.kind == SnapshotProgress::Kind::pending) break;
    snapshot.copying.reset();
    if (progress.kind == SnapshotProgress::Kind::gone) break;
    snapshot.finished.push_back(std::move(progress.project));
    if (budget == 0) break;
  }
  if (snapshot.finished.size() < projects.size() || snapshot.copying) {
    request_repaint(state.repaint);
    return;
  }
  state.saved_revision = snapshot.revision;
  bool moved = snapshot.revision != revision;
  bool again = snapshot.again && moved;
  bool facts_only = state.library.revision == snapshot.edit_revision;
  std::vector<core::MediaProject> records = std::move(snapshot.finished);
  state.snapshot.reset();
  if (again) {
    state.snapshot = LibrarySnapshot{{}, {}, revision, state.library.structure_revision, state.library.revision, false};
    request_repaint(state.repaint);
  } else if (moved && facts_only) {
    // Only facts arrived while this copy was taken: they wait as facts do.
    mark_library_dirty_with_facts(state, now);
  }
  if (state.library.source_path.empty()) {
    drop_later(state, std::move(records));
    return;
  }
  hand_to_saver(state, SaveJob{state.library.source_path, state.library.version, std::move(records),
                               state.library.keep_source_file});
}

}  // namespace

std::uint64_t library_save_revision(const core::Library& library) {
  return library.revision + library.metadata_revision;
}

core::MediaProject project_without_files(const core::MediaProject& project) {
  // A field added to the record must be copied here too.
  static_assert(sizeof(core::MediaProject) == 3 * sizeof(std::string) + 2 * sizeof(double) +
                                                  5 * sizeof(std::vector<std::string>) + sizeof(std::size_t),
                "MediaProject changed: copy its new fields");
  core::MediaProject fields;
  fields.id = project.id;
  fields.name = project.name;
  fields.path = project.path;
  fields.created_at = project.created_at;
  fields.last_scanned = project.last_scanned;
  fields.disk_folders = project.disk_folders;
  fields.excluded_paths = project.excluded_paths;
  fields.warnings = project.warnings;
  fields.folders = project.folders;
  fields.temporary = project.temporary;
  return fields;
}

SnapshotProgress snapshot_project_records(PartialProject& partial, const core::Library& library,
                                          std::size_t& budget, SnapshotRestart restart) {
  const core::MediaProject* project = core::find_project(library, partial.id);
  if (!project) return {SnapshotProgress::Kind::gone, {}};
  std::uint64_t revision = library_save_revision(library);
  bool moved = restart == SnapshotRestart::edit_change ? partial.edit_revision != library.revision
                                                        : partial.structure_revision != library.structure_revision;
  if (!partial.fields || moved || partial.files.size() > project->files.size()) {
    partial.revision = revision;
    partial.structure_revision = library.structure_revision;
    partial.edit_revision = library.revision;
    partial.metadata_revision = library.metadata_revision;
    partial.files.clear();
    partial.files.reserve(project->files.size());
    partial.fields = project_without_files(*project);
  }
  std::size_t from = partial.files.size();
  std::size_t count = std::min(budget, project->files.size() - from);
  partial.files.insert(partial.files.end(), project->files.begin() + static_cast<std::ptrdiff_t>(from),
                       project->files.begin() + static_cast<std::ptrdiff_t>(from + count));
  if (budget != unlimited_budget) budget -= count;
  if (partial.files.size() < project->files.size()) return {SnapshotProgress::Kind::pending, {}};
  core::MediaProject whole = std::move(*partial.fields);
  whole.files = std::exchange(partial.files, {});
  partial.fields.reset();
  return {SnapshotProgress::Kind::complete, std::move(whole)};
}

std::optional<std::string> save_job_run(SaveJob job) {
  core::Library library;
  library.version = job.version;
  library.projects = std::move(job.projects);
  library.source_path = job.path;
  library.keep_source_file = job.keep_source_file;
  auto written = core::library_write_json(job.path, library);
  if (written) return std::nullopt;
  return error_text(written.error());
}

void saver_thread_body(Saver& saver) {
  std::unique_lock lock(saver.mutex);
  while (saver.pending) {
    SaveJob job = std::move(*saver.pending);
    saver.pending.reset();
    lock.unlock();
    std::optional<std::string> error;
    try {
      error = save_job_run(std::move(job));
    } catch (const std::bad_alloc&) {
      error = error_text(std::make_error_code(std::errc::not_enough_memory));
    } catch (const std::exception& failure) {
      // Escaping, it would leave `running` set, and the state's end would wait for it for ever.
      error = failure.what();
    }
    lock.lock();
    // A later success clears an older error nobody has taken yet.
    saver.last_error = std::move(error);
  }
  saver.running = false;
  saver.ended.notify_all();
}

void save_state(AppState& state, bool force, std::chrono::steady_clock::time_point now) {
  std::uint64_t revision = library_save_revision(state.library);
  if (revision != state.saved_revision && !state.library_dirty_since) state.library_dirty_since = now;

  if (state.library_dirty_since && (force || now - *state.library_dirty_since > save_delay)) {
    state.library_dirty_since.reset();
    if (state.library.source_path.empty()) {
      state.saved_revision = revision;
    } else if (!state.snapshot) {
      state.snapshot =
          LibrarySnapshot{{}, {}, revision, state.library.structure_revision, state.library.revision, false};
    } else {
      state.snapshot->again = true;
    }
  }
  if (state.snapshot) continue_snapshot(state, force, revision, now);

  if (force) {
    std::unique_lock lock(state.saver->mutex);
    state.saver->ended.wait(lock, [&] { return !state.saver->running; });
  }

  std::optional<std::string> error;
  {
    std::lock_guard lock(state.saver->mutex);
    error = std::exchange(state.saver->last_error, std::nullopt);
  }
  if (error) {
    notice_post(state.activities, notice_error("library-save", "The library couldn’t be saved", *error));
    // The records were not written: the library is dirty again, so the next debounced
    // save and the save at exit write them once more.
    if (!state.library_dirty_since) state.library_dirty_since = now;
  }

  if (!state.settings_dirty_since) return;
  if (!force && now - *state.settings_dirty_since <= save_delay) return;
  state.settings_dirty_since.reset();
  std::error_code ignored;
  std::filesystem::create_directories(core::data_dir(), ignored);
  auto saved = core::settings_save(state.settings);
  if (!saved) {
    notice_post(state.activities, notice_error("settings-save", "Settings couldn’t be saved", error_text(saved.error())));
    // As with the library: unsaved settings wait for the next save, not the next change.
    state.settings_dirty_since = now;
  }
}

bool save_pending(const AppState& state) {
  return state.library_dirty_since || state.settings_dirty_since || state.snapshot ||
         library_save_revision(state.library) != state.saved_revision;
}

void mark_library_dirty(AppState& state) { state.library_dirty_since = std::chrono::steady_clock::now(); }

void mark_library_dirty_with_facts(AppState& state, std::chrono::steady_clock::time_point now) {
  // The debounce counts from this instant, so the save comes 5 s after now.
  if (!state.library_dirty_since) state.library_dirty_since = now + (facts_save_delay - save_delay);
}

void mark_settings_dirty(AppState& state) {
  if (!state.settings_dirty_since) state.settings_dirty_since = std::chrono::steady_clock::now();
}

}  // namespace fotarium::app
