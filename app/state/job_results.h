// Results of finished jobs that made new files, as the window's result cards show them: the
// short list of recent results, the collection of finished video tool jobs into results,
// and the working state that the reel and send sheets keep while they are open. All of it
// belongs to the window's thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/sheet.h"
#include "core/catalogue/model.h"

namespace fotarium::app {

struct AppState;
struct ToolJobRegistry;

struct JobResult {
  std::optional<core::MediaFile> file;  // the first output's record, for the thumbnail
  std::string key;                      // "tools-{id}" for video tool jobs
  std::string title;
  std::string detail;  // may be empty
  std::vector<std::filesystem::path> outputs;
  std::optional<std::filesystem::path> play;
};

inline constexpr std::size_t recent_jobs_limit = 3;

// The recent results of this thread, newest first; at most three, no two with one key.
std::vector<JobResult>& recent_jobs();
// Puts a result at the front, replacing the one with the same key and dropping the fourth.
void recent_jobs_note(JobResult result);
// Closes the card of `key`.
void recent_jobs_remove(std::string_view key);

// The first catalogue record, in project order, of exactly this path.
std::optional<core::MediaFile> library_file_for_path(const AppState& state, const std::filesystem::path& path);

// Takes each finished video tool job of the registry whose activity has already left the
// board: its new files are catalogued, the originals of an optimisation go to the Trash
// when asked, and a job with new files gets a result card in place of its activity's notice.
void collect_tool_jobs(AppState& state, ToolJobRegistry& registry);

// Finished reel and send jobs would hand their results on here; neither feature has jobs
// of its own yet.
void reel_jobs_poll(AppState& state);
void send_jobs_poll(AppState& state);

// The working state of the Make a Reel and Make Smaller to Send sheets, kept on this thread
// while the sheet is open and let go in every frame it is not.
inline constexpr std::string_view reel_sheet_id = "reel";
std::shared_ptr<void>& reel_sheet_stash();
std::shared_ptr<void>& send_sheet_stash();
void clear_closed_sheet_stashes(const Sheet& open);

// The jobs' work of one frame before the cards are drawn: the reel and send polls, the
// video tool jobs of the process, and the sheets' stashes.
void jobs_collect(AppState& state);

}  // namespace fotarium::app
