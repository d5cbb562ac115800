// The Make Smaller to Send sheet's own side: its working state and the slot that keeps it
// between frames, the size targets, the plan and checks it reads, the jobs of this thread,
// and its bodies and footers. Videos are not made smaller yet: the planner and the job come
// with the send job, and starting one says so in the sheet.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/state/file_targets.h"
#include "app/ui/kit/context.h"
#include "core/catalogue/model.h"

namespace fotarium::app {

struct AppState;

// Targets by index: 0 Discord, 1 Email, 2 WhatsApp, 3 a size of the user's choosing.
inline constexpr std::uint8_t send_custom_target = 3;
// "Discord", "Email", "WhatsApp"; empty for the chosen size.
std::string_view send_target_name(std::uint8_t target);
// The request's destination key ("discord", "email", "whatsapp", "custom", or a size in MB)
// as the target and the custom size text it opens with.
std::pair<std::uint8_t, std::string> send_target_of(const std::optional<std::string>& destination);
// A size in MB as the titles write it: "8 MB", "12.5 MB".
std::string send_size_label(double megabytes);
// The custom size text as MB, when it is a positive number.
std::optional<double> send_custom_megabytes(std::string_view text);

struct SendPlanFile {
  std::string id;
  bool small_enough = false;   // sent as it is
  bool possible = true;        // can be made small enough
  bool recorded_place = false;
};
struct SendPlan {
  std::vector<SendPlanFile> files;
  std::string current_stem;  // the video the sheet shows first
  // Copies the plan will make.
  std::size_t copies() const;
  bool all_small_enough() const;
  bool some_with_place() const;
};

// Progress of one job, shared with its thread under `lock`; `cancel` is set without it.
struct SendProgress {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<std::string> results;  // one line per file
  std::uint8_t target = 0;
  double custom_megabytes = 0;
  bool done = false;
  bool stopped = false;
  std::size_t made = 0;
  std::size_t new_copies = 0;  // of `made`, those that are new files rather than originals
  std::atomic<bool> cancel{false};
};
struct SendJob {
  std::uint64_t id = 0;
  std::shared_ptr<SendProgress> progress;
};
// The send jobs of this thread.
std::vector<SendJob>& send_jobs();
const SendJob* find_send_job(std::uint64_t id);
// Sets the job's cancel flag and wakes it; it stops at its next check.
void stop_send_job(SendProgress& progress);

struct SendSheet {
  std::shared_ptr<const SendRequest> request;
  std::uint8_t target = 0;
  std::string custom_size;
  std::optional<SendPlan> plan;
  bool working = false;  // background work (reading the videos) in progress
  std::optional<std::uint64_t> job_id;
  std::string message;  // the sheet's own message, shown as an error
};

// The stashed sheet when it was opened for the same request, else a new one.
SendSheet send_sheet_restore(const std::shared_ptr<const SendRequest>& request);
void send_sheet_stash(SendSheet sheet);

bool send_plan_ready(const SendSheet& sheet);
const std::optional<SendPlan>& send_plan(const SendSheet& sheet);
// " (Discord)", " (8 MB)": what follows a copy's stem.
std::string send_copy_suffix(const SendSheet& sheet);
std::optional<std::string> send_check(const SendSheet& sheet);
// Starts the job and records its id; a refusal is kept as the sheet's message.
void start_send_job(SendSheet& sheet, AppState& state);

inline constexpr std::string_view send_job_unavailable = "Videos can’t be made smaller in this version yet.";

// The request's files of the current library, in the request's order.
std::vector<core::MediaFile> send_request_files(const AppState& state, const SendRequest& request);

// What the frame hands the bodies and footers, and what they report back.
struct SendFrameView {
  std::string hint;
  bool hint_error = false;
  std::string primary_label;
  bool primary_enabled = false;
  bool primary_pressed = false;
  bool close_requested = false;
  bool stop_requested = false;
  bool working = false;  // the job runs
};
void send_sheet_body(ui::kit::Ui& ui, SendSheet& sheet, AppState& state, SendFrameView& view);
void send_sheet_footer(ui::kit::Ui& ui, SendSheet& sheet, AppState& state, SendFrameView& view);
void send_progress_body(ui::kit::Ui& ui, const std::vector<std::string>& lines, SendFrameView& view);
void send_progress_footer(ui::kit::Ui& ui, SendFrameView& view);
// The per-file lines of a job's results, and their summary.
std::vector<std::string> send_result_lines(const std::vector<std::string>& results);
std::string send_results_summary(const SendProgress& progress);

// Draws the file's name and its size for the chosen target beside a row's thumbnail.
void send_file_details(ui::kit::Ui& ui, const core::MediaFile& file, const SendSheet& sheet, ui::kit::Color text,
                       ui::kit::Color secondary, ui::kit::Color success, ui::kit::Color warning);

}  // namespace fotarium::app
