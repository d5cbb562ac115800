// The application state: everything the main window shows and changes, owned by the
// window's thread. Worker threads never touch it: they reach it only through the three
// result channels (scans, metadata, thumbnails), the lock-guarded shared records it hands
// them (metadata and thumbnail queues, file jobs, folder watch, saver) and the repaint
// request. Dropping the state stops its workers and joins every thread it started.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/fileops/file_ops.h"
#include "app/state/activity.h"
#include "app/state/file_targets.h"
#include "app/state/folder_watch.h"
#include "app/state/locked_folders.h"
#include "app/state/metadata.h"
#include "app/state/poll.h"
#include "app/state/projects.h"
#include "app/state/repaint.h"
#include "app/state/saving.h"
#include "app/state/scans.h"
#include "app/state/selection.h"
#include "app/state/sheet.h"
#include "app/state/threads.h"
#include "app/state/thumbnails.h"
#include "app/state/undo.h"
#include "app/state/video_editor.h"
#include "app/state/view_cache.h"
#include "core/catalogue/model.h"
#include "core/channel.h"
#include "core/settings.h"
#include "platform/watch/folder_watcher.h"

namespace fotarium::app {

// A metadata file result waiting to be applied.
using MetadataUpdate = FileFacts;

// The online service's record of what was uploaded from where, kept by the service's
// uploads: a file that a job moved or renamed takes its entry along. Until the uploads
// exist nothing is recorded and nothing needs to follow.
using UploadHistoryMove = std::function<void(const std::string& old_path, const std::string& new_path)>;

// Forgets the private-information findings cached for these paths, so that files put back
// are looked at again. Set by the private-information feature; empty until then.
using PrivacyCacheForget = std::function<void(const std::vector<std::string>& paths)>;

struct AppState {
  core::Settings settings;
  VideoEditor video_editor;
  core::Library library;
  UploadHistoryMove upload_history_move_path;
  PrivacyCacheForget privacy_cache_forget;
  PollHooks poll_hooks;
  std::optional<std::string> current_project;
  Collection collection;
  std::string search;
  // Ctrl+F asks the top bar's search field for the keyboard; the field takes it next frame.
  bool focus_search_requested = false;
  std::uint64_t view_revision = 1;
  std::uint64_t metadata_revision = 0;
  std::optional<ViewKey> view_key;
  std::shared_ptr<const ViewFiles> view_files = std::make_shared<ViewFiles>();
  std::optional<std::pair<std::uint64_t, std::string>> file_index_key;
  FileIndex file_index;
  std::optional<FolderRulesPrecomputed> folder_rules_precomputed;
  ActivityBoard activities;

  core::Sender<ScanResult> scan_results_tx;
  core::Receiver<ScanResult> scan_results_rx;
  std::deque<ScanRequest> scan_queue;
  std::unordered_set<std::string> scanning;
  // Raised when the state is dropped: running scans and the cache trim stop early.
  std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>>(false);

  MetadataState metadata;
  std::vector<MetadataUpdate> metadata_pending;
  std::chrono::steady_clock::time_point metadata_applied_at;
  std::optional<std::pair<std::uint64_t, std::optional<std::string>>> metadata_request_key;
  // Where the choice of reads for that key goes on in the next frame; none once done.
  std::optional<std::size_t> metadata_request_next;
  // The batches of facts applied while a scan is queued or runs, each with the metadata
  // revision it raised; a scan's result takes in those that landed after its snapshot
  // began. Emptied when no scan is left.
  std::vector<std::pair<std::uint64_t, std::vector<MetadataUpdate>>> metadata_log;

  ThumbnailState thumbnails;

  std::unordered_set<std::string> selection;
  std::uint64_t selection_generation = 0;
  std::optional<std::string> selection_anchor;
  std::optional<std::string> focused_file;
  bool scroll_to_focused = false;
  std::optional<std::string> viewer_file;
  std::optional<MarkedQuestion> marked_question;  // drawn before any sheet while pending
  std::optional<MarkedAnswer> marked_answer;      // answers every question at once while set
  std::vector<ToolRequest> tool_requests;   // taken by the window's root frame
  SelectedFilesCache selected_files_cache;
  std::optional<ProjectSummaryCache> project_summary_cache;

  // The file-job queue; `state_start` gives it its "file-jobs" worker. Until then jobs
  // only wait.
  std::shared_ptr<FileOps> file_jobs = std::make_shared<FileOps>();
  // Copy and move jobs whose starter waits for the files' final paths (a drop on a virtual
  // folder), by job id; `collect_file_job_results` calls and removes each entry.
  std::map<std::uint64_t, std::function<void(AppState&, const std::vector<std::filesystem::path>&)>> transfer_done;
  // The folder watcher, made by `state_start`; none watches nothing.
  std::unique_ptr<platform::watch::FolderWatcher> folder_watch;
  std::vector<std::string> watched_roots;

  // The library's own undo history, newest last.
  std::vector<UndoEntry> undo_stack;
  std::vector<UndoEntry> redo_stack;

  std::optional<std::chrono::steady_clock::time_point> library_dirty_since;
  std::optional<std::chrono::steady_clock::time_point> settings_dirty_since;
  std::uint64_t saved_revision = 0;
  std::optional<LibrarySnapshot> snapshot;
  std::shared_ptr<Saver> saver = std::make_shared<Saver>();

  std::uint64_t uploads_generation = 0;
  bool uploads_flag = false;
  std::shared_ptr<const core::TextSet> uploads;

  bool locked_folder_pass_done = false;
  // Where parked keys of locked folders are kept, and what locks a folder again.
  Keyring keyring;
  VaultOps vault;
  Sheet sheet;            // the one modal sheet that is open
  SheetMemo sheet_memo;   // emptied by the sheet host on every frame without a sheet
  bool quit_requested = false;
  bool quit_confirmed = false;

  Repaint repaint;
  // The "save" thread, when one was started; at most one runs.
  std::jthread save_thread;
  // Every other thread the state started: workers, scans, drops.
  ThreadSet threads;

  // Made where the state's own code is: every member's construction, inlined into each file
  // that makes a state, would be compiled again in each.
  AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;
  ~AppState();
};

struct StateStartOptions {
  Repaint repaint;
  Keyring keyring;
  VaultOps vault;
  TextureUploader upload;
  RecipeRender render;
  unsigned processors = std::thread::hardware_concurrency();
  // library.json as read while the window opened; loaded at start when absent.
  std::optional<core::Library> library;
};

// Loads the settings and the library, starts the lifetime threads, posts the notice of an
// unreadable library, makes the last project current and asks for every project's scan.
// Never fails.
std::unique_ptr<AppState> state_start(StateStartOptions options);

// Frees a large value on a short-lived "drop" thread, so that no frame stalls on it; on
// the window's thread when no thread can be started.
template <class T>
void drop_later(AppState& state, T value) {
  auto boxed = std::make_shared<T>(std::move(value));
  // Only the thread holds the value; when it cannot start, the value goes with its body.
  state.threads.start("drop", [boxed = std::move(boxed)]() mutable { boxed.reset(); });
}

}  // namespace fotarium::app
