// What background work hands to the window, picked up first in every frame whichever
// screen shows: the video editor's exports, the followed activity, files dropped on virtual
// folders, the tool requests that open the watermark, cinematic clip and image export
// sheets, finished conversions and the files they replace, the photo editor's copies, and
// the results of locking and unlocking folders. Workers leave their results in the
// lock-guarded lists below; the window takes a list's whole content out under its lock,
// works on it without the lock, and puts back what must wait. The features' own steps are
// hooks; an empty hook does nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/activity.h"
#include "app/ui/kit/context.h"
#include "core/channel.h"
#include "platform/secrets/secret_text.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// A list that worker threads append to and the window empties.
template <class T>
class LockedList {
 public:
  void push(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  std::vector<T> take_all() {
    std::lock_guard lock(mutex_);
    return std::exchange(items_, {});
  }
  // Puts entries that must wait back at the end, after anything appended meanwhile.
  void put_back(std::vector<T> kept) {
    if (kept.empty()) return;
    std::lock_guard lock(mutex_);
    for (T& item : kept) items_.push_back(std::move(item));
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<T> items_;
};

// Form sheets: the open sheet's text names the sheet and how many entries it was opened
// with ("Custom { id: watermark, files: 3 }"); the entries themselves wait here, on the
// window's thread, for the sheet to take them.
void open_form_sheet(AppState& state, std::string_view id, std::vector<std::string> entries);
bool form_sheet_open(const AppState& state, std::string_view id);

// Every export the video editor starts registers the channel on which it names the files
// it wrote (window's thread).
using ExportFiles = std::vector<std::filesystem::path>;
void editor_export_register(core::Receiver<ExportFiles> files);
std::size_t editor_exports_registered();

// The one activity the window follows, if any (window's thread).
std::optional<ActivityHandle>& tracked_activity();

// A file of a conversion with its flag (carried along unchanged).
struct ConversionFile {
  std::filesystem::path path;
  bool flag = false;
};
// The running or last conversion job. `outputs` holds one entry per input at the same
// position; none where that input's conversion failed or was cancelled.
struct ConversionJob {
  bool finished = false;
  bool applied = false;
  std::uint64_t activity_id = 0;
  std::vector<ConversionFile> inputs;
  std::vector<std::optional<ConversionFile>> outputs;
  std::optional<std::filesystem::path> output_folder;  // none: the outputs replace their sources
};
struct SharedConversion {
  std::mutex mutex;
  std::optional<ConversionJob> job;
};
SharedConversion& conversion_job();

// An output waiting for its source to reach the Trash before it takes the source's name.
struct PendingReplacement {
  std::filesystem::path target;  // the source's path with the extension "mp4"
  ConversionFile output;
  ConversionFile source;
  SteadyTime since;
};
LockedList<PendingReplacement>& pending_replacements();
// How long an output waits for its source to go; then it stays under its own name.
inline constexpr std::chrono::seconds replacement_time_limit{600};

// The photo editor's written copies.
LockedList<std::filesystem::path>& edited_copies();

// The result of locking or unlocking a folder.
struct LockedFolderEvent {
  std::string folder;  // absolute path
  bool lock = true;    // false: an unlock
  std::optional<std::string> failure;
  std::optional<platform::secrets::SecretText> recovery_key;  // a first lock's, shown once
};
LockedList<LockedFolderEvent>& locked_folder_events();
// The folders being locked or unlocked.
struct FoldersInWork {
  std::mutex mutex;
  std::set<std::string> folders;
};
FoldersInWork& folders_in_work();

// The recovery key that the "vault-key" sheet shows (window's thread); the sheet takes it.
struct RecoveryKeySheet {
  std::string folder;
  platform::secrets::SecretText key;
};
std::optional<RecoveryKeySheet>& recovery_key_sheet();
inline constexpr const char* recovery_key_sheet_id = "vault-key";

// Whether vaults.json in `data_dir` records the folder as excluded before it was locked; a
// missing or unreadable file records nothing.
bool vault_was_excluded(const std::filesystem::path& data_dir, std::string_view folder);

struct FrameJobHooks {
  std::function<void(AppState&)> resolve_pending_folder_drops;
  std::function<void(AppState&)> watermark_step;
  std::function<void()> release_watermark_state;
  std::function<void(AppState&)> cinematic_step;
  // The cinematic sheet's state for a file, or none when no clip can be made from it.
  std::function<std::shared_ptr<void>(AppState&, const std::string& file_id)> cinematic_sheet_for_file;
  std::function<void(AppState&, std::shared_ptr<void>)> open_cinematic_sheet;
  std::function<bool()> cinematic_renders_running;
  std::function<void()> release_cinematic_state;
  std::function<void(AppState&)> export_images_step;
  std::function<void()> release_export_state;
  std::function<void(AppState&)> private_info_step;
  std::function<void()> conversions_cache_clear;
  std::function<void(const std::filesystem::path&)> record_converted_output;
  std::function<void(AppState&)> viewer_save_marks;
  std::function<void(AppState&)> copy_photo_step;
  // Puts a lock's or an unlock's failure into that sheet's stored state ("vault-lock",
  // "vault-unlock"), replacing any earlier one.
  std::function<void(std::string_view sheet_id, const std::string& failure)> vault_sheet_failure;
  std::function<void(AppState&, kit::Context&)> phone_receive_step;
  // The data folder that holds vaults.json; unset: the program's.
  std::function<std::filesystem::path()> data_dir;
};

// The steps, in order; `ctx` only for the phones' step.
void frame_job_results(AppState& state, kit::Context& ctx, const FrameJobHooks& hooks);
void frame_job_results(AppState& state, kit::Context* ctx, const FrameJobHooks& hooks, SteadyTime now);

// The single steps, for their tests.
void apply_finished_conversion(AppState& state, const FrameJobHooks& hooks, SteadyTime now);
void apply_pending_replacements(AppState& state, const FrameJobHooks& hooks, SteadyTime now);
void apply_locked_folder_events(AppState& state, const FrameJobHooks& hooks);
void open_tool_request_sheets(AppState& state, const FrameJobHooks& hooks);

}  // namespace fotarium::app::ui
