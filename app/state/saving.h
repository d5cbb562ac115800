// Debounced saving of library.json and settings.json.
//
// Each frame `save_state` looks whether the library or the settings changed. The library
// is written 0.8 s after its last change: its records are copied into a snapshot, at most
// 2500 file records a frame so that no frame stalls, and the finished snapshot goes to a
// "save" thread that writes it atomically while the window goes on. The settings are
// small and are written on the window's thread. A write that fails leaves the library
// dirty, so that the next debounced save and the exit save write it again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::app {

struct AppState;

// File records copied per frame while the library is snapshotted (for saving and for
// all scan requests together).
inline constexpr std::size_t snapshot_budget_per_frame = 2500;
inline constexpr std::size_t unlimited_budget = std::numeric_limits<std::size_t>::max();
// The debounce of both files.
inline constexpr std::chrono::nanoseconds save_delay = std::chrono::milliseconds(800);
// Facts read from the files alone are saved this long after they first changed records:
// they stream in for as long as the files are read, and writing the whole library for
// each batch would keep the save thread busy for nothing a crash could not read again.
inline constexpr std::chrono::nanoseconds facts_save_delay = std::chrono::seconds(5);

// The edit revision plus the metadata revision: any change of either shows.
std::uint64_t library_save_revision(const core::Library& library);

// One project being copied a budget of records at a time.
struct PartialProject {
  std::string id;
  std::vector<core::MediaFile> files;       // copied so far
  std::optional<core::MediaProject> fields;  // every other field; absent until started
  std::uint64_t revision = 0;                // save revision when the copy (re)started
  std::uint64_t structure_revision = 0;      // structure revision then
  std::uint64_t edit_revision = 0;           // edit revision then
  std::uint64_t metadata_revision = 0;       // metadata revision then
};

// What makes a copy in progress start over. A scan's snapshot must match the library it
// is put back into: any edit restarts it, but facts read from the files do not, since
// they keep landing for as long as the files are read; the scan's result takes in those
// that landed after the copy began (scans.h). A save's copy restarts only when the
// library's structure changes: records are copied whole, so a mark or a fact that changes
// meanwhile only leaves the library dirty for the next save. Either way a stream of
// changes cannot keep a copy from ever finishing.
enum class SnapshotRestart : std::uint8_t { edit_change, structure_change };

struct SnapshotProgress {
  enum class Kind : std::uint8_t { complete, pending, gone };
  Kind kind = Kind::pending;
  core::MediaProject project;  // the whole record when complete
};

// Continues the copy of the partial's project within the budget, lowering the budget by
// the records copied. Restarts the copy when the library changed as `restart` says.
SnapshotProgress snapshot_project_records(PartialProject& partial, const core::Library& library,
                                          std::size_t& budget,
                                          SnapshotRestart restart = SnapshotRestart::edit_change);

struct LibrarySnapshot {
  std::vector<core::MediaProject> finished;  // in library order
  std::optional<PartialProject> copying;
  std::uint64_t revision = 0;            // save revision when the copy began
  std::uint64_t structure_revision = 0;  // structure revision then
  std::uint64_t edit_revision = 0;       // edit revision then
  // The debounce ran out again while this copy was being taken: the changes it missed
  // are saved by a copy that starts as soon as this one is handed over.
  bool again = false;
};

struct SaveJob {
  std::filesystem::path path;
  std::uint32_t version = 1;
  std::vector<core::MediaProject> projects;
  // The library.json there could not be read or set aside: it is never written over.
  bool keep_source_file = false;
};

// Shared between the window's thread and the "save" thread; every field under `mutex`.
struct Saver {
  std::mutex mutex;
  std::optional<SaveJob> pending;  // a newer job replaces one not yet taken
  bool running = false;            // a "save" thread exists and will look again
  std::optional<std::string> last_error;
  std::condition_variable ended;  // notified when the thread ends
};

// The project record without its files, copied field by field.
core::MediaProject project_without_files(const core::MediaProject& project);

// Writes the job's records as library.json; the error's text for the user.
std::optional<std::string> save_job_run(SaveJob job);

// Takes pending jobs until none is left, then clears the running flag.
void saver_thread_body(Saver& saver);

// The debounced save, once per frame (force: at once and waiting for the write; on
// closing and on exit).
void save_state(AppState& state, bool force, std::chrono::steady_clock::time_point now =
                                                 std::chrono::steady_clock::now());

// A library or settings change waits to be written (the frame logic asks for a frame
// within 900 ms while this holds).
bool save_pending(const AppState& state);

// Marks the library changed now (every library edit of the window); the save waits
// until 0.8 s after the last such change.
void mark_library_dirty(AppState& state);
// Marks the library changed by facts read from the files, unless it already waits to be
// saved: they are saved 5 s after they first changed it, and never hold a save back.
void mark_library_dirty_with_facts(AppState& state,
                                   std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
// Marks the settings changed, unless they already wait to be written.
void mark_settings_dirty(AppState& state);

}  // namespace fotarium::app
