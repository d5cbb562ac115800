// The folder scan: turns a project folder on disk into the project's file records, and
// joins a finished scan with the project as it stands by then.
//
// A scan works on a snapshot of the project on the scan thread. It walks the folder
// tree once (one listing per folder gives names, sizes, times and kinds, so no file is
// opened during the walk), builds one record per file, keeps what the user recorded
// for files that were catalogued before, reads the XMP rating and flag of newly found
// pictures on a few short-lived threads, and returns an updated copy of the project.
// It changes nothing on disk and nothing in the library. The window's thread then
// merges the result with the current project (`merge_scan_result`).
//
// A scan is bounded (depth, entries, files, time, warnings); a scan that fails leaves
// the project as it was.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/catalogue/model.h"
#include "core/scan/xmp.h"

namespace fotarium::core {

// Why a scan ended without a result: the stop flag was seen set, or a sentence for the
// user that also says the previous scan was kept.
struct ScanError {
  enum class Kind : std::uint8_t { Stopped, Message };
  Kind kind = Kind::Message;
  std::string message;  // empty when stopped

  static ScanError stopped() { return {Kind::Stopped, {}}; }
  static ScanError with_message(std::string text) { return {Kind::Message, std::move(text)}; }
  bool is_stopped() const { return kind == Kind::Stopped; }
  friend bool operator==(const ScanError&, const ScanError&) = default;
};

// The bounds of one scan. The defaults are the application's; smaller ones serve tests.
struct ScanLimits {
  // Nesting: the root is level 0; a folder below this level fails the scan.
  unsigned max_depth = 64;
  // Folder entries examined, in all folders.
  std::uint64_t max_entries = 400'000;
  // Records collected.
  std::uint64_t max_files = 100'000;
  // Time since the start of the walk; the XMP stage after it is not bounded.
  std::chrono::steady_clock::duration max_time = std::chrono::seconds(120);
};

// At most this many warnings are kept, followed by one closing notice.
inline constexpr std::size_t max_scan_warnings = 200;
inline constexpr std::string_view warnings_omitted_notice = "Additional scan warnings were omitted.";

// A picture whose XMP marks are to be read after the walk.
struct XmpReadJob {
  std::string path;          // full path
  std::size_t record_index;  // into the scan's records
  // The sidecar names of the picture's folder, shared by the jobs of that folder; filled
  // once the folder's walk is over, and empty unless it holds a file ending in ".xmp".
  std::shared_ptr<const SidecarNames> sidecars;
};

// One file that the walk found, or that it kept from the snapshot for a folder that
// could not be read. The walk only collects these; the project's records are made from
// them once, in their final order, when the walk is over, so that a hundred thousand
// large records are neither grown nor shuffled in memory.
struct ScanRecord {
  std::string relative_path;
  std::uint64_t size = 0;
  double modified = 0;
  const MediaFile* earlier = nullptr;  // the snapshot's record of this path, if any
  bool kept = false;                   // the earlier record stands as it was
};

// The state of one scan, owned by `scan_project_folder` and lent to the walk.
struct ScanContext {
  ScanContext(const MediaProject& snapshot, const std::atomic<bool>& stop_flag) : project(snapshot), stop(stop_flag) {}

  std::string root;                          // the project's path without trailing "/" (empty for "/")
  std::vector<std::string> storage_folders;  // never scanned: data and cache folders
  std::vector<std::string> excluded;         // excluded folders relative to the root
  std::deque<ScanRecord> records;            // in walk order; grows without moving what it holds
  std::vector<std::string> warnings;         // at most 201
  std::vector<XmpReadJob> xmp_jobs;
  std::chrono::steady_clock::time_point start;
  const MediaProject& project;
  // The snapshot's records by relative path; of two with the same path the later one.
  std::unordered_map<std::string_view, const MediaFile*> existing;
  const std::atomic<bool>& stop;
  std::set<std::string> folders;  // relative paths of the folders found; "" is the root
  bool read_xmp = false;
  std::uint64_t entries_seen = 0;
  ScanLimits limits;
};

// Scans the project's folder. The scan thread passes `app_storage_folders()`, read XMP
// on and a flag that starts clear; the self-test passes no storage folders and read XMP
// off. Being stopped is its own outcome; every failure is a sentence for the user.
std::expected<MediaProject, ScanError> scan_project_folder(MediaProject snapshot,
                                                           const std::vector<std::string>& storage_folders,
                                                           bool read_xmp, const std::atomic<bool>& stop,
                                                           const ScanLimits& limits = {});

// The data folder, then the cache folder: the application's own storage, never scanned.
std::vector<std::string> app_storage_folders();

// Walks one folder and, recursively, the folders below it.
std::expected<void, ScanError> walk_folder(ScanContext& context, const std::string& folder, const std::string& relative,
                                           unsigned level);

// Keeps a warning unless the cap is reached; the first one over it becomes the notice
// that more were left out.
void push_scan_warning(ScanContext& context, std::string text);

// Names that never become records nor are walked: dot-names, the system's bookkeeping
// files of other platforms, office lock files and locked-folder vaults. The viewer's
// folder listing uses it too.
bool is_skipped_entry_name(std::string_view name);

// The record of one file of the project with nothing known about it but its place, size
// and time. A time that is not a finite number is stored as 0.
MediaFile make_media_file(const MediaProject& project, std::string_view relative_path, std::uint64_t size,
                          double modified);

// The stable id of a file: 64-bit FNV-1a of "{project id}|{relative path}" in lower-case
// hexadecimal. A file keeps its id as long as it keeps its relative path.
std::string file_id_for(std::string_view project_id, std::string_view relative_path);

// What a file found again keeps of its old record: always its id, favourite, mark,
// folder memberships and edit recipe; for pictures its flag and rating; and when size
// and time are unchanged, the facts the metadata readers found (capture time, picture
// size, duration, location, panorama).
void carry_over_file_data(MediaFile& fresh, const MediaFile& old);

// Records the absolute folder (and every folder between it and the project folder) in
// the project's disk folders, outside a scan. A folder outside the project changes
// nothing.
void project_add_disk_folder(MediaProject& project, std::string_view folder);

// The project's file order: by `natural_compare` of the relative paths, stable.
void sort_files_naturally(std::vector<MediaFile>& files);
// Folder lists in `natural_compare` order, stable.
void sort_texts_naturally(std::vector<std::string>& texts);

// --- Merging a scan ---------------------------------------------------------------

// Joins a scan result with the project as it now stands: files and folders from the
// scan, identity, virtual folders and exclusions from the current project, the user's
// marks from the current records, and the records hidden by exclusions kept whole.
MediaProject merge_scan_result(MediaProject scanned, const MediaProject& current);

// Whether the merged project holds the same files (path, size, time, kind, in order),
// disk folders and warnings as the current one; marks are not compared.
bool scan_result_unchanged(const MediaProject& merged, const MediaProject& current);

// Merges a scan result into the library's project of that id and stores it in its
// place; with `only_if_changed`, an unchanged result leaves the library as it is.
// Returns whether the project was replaced, or "Project not found.".
std::expected<bool, std::string> rescan_project_in_place(Library& library, std::string_view project_id,
                                                         MediaProject scanned, bool only_if_changed);

}  // namespace fotarium::core
