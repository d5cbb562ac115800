// The Make a Reel sheet's own side: its working state, the slot that keeps it between
// frames, the preview it drives, and its body and footer. Reels are not made yet: the
// planner and the preview worker come with the reel job, and starting a reel says so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/state/file_targets.h"
#include "app/ui/kit/context.h"

namespace fotarium::app {

struct AppState;

// Where the reel's photos come from: the marked files whenever there are any, else the
// selected ones, else a random pick of the project's photos.
enum class ReelSource : std::uint8_t { random_pick, marked, selected };
ReelSource reel_source(const ViewContext& request);

// What a reel plan amounts to, as the status line counts it.
struct ReelPlanSummary {
  std::uint64_t photos = 0;
  double seconds = 0;
  std::vector<std::string> captions;
  std::optional<std::uint64_t> total;  // photos of the source, when known
};

// Shared with the preview worker, under `lock`.
struct ReelPreview {
  std::mutex lock;
  bool playing = false;
  bool was_playing = false;
  std::string error;
  std::optional<ReelPlanSummary> plan;
  std::uint64_t unreadable = 0;  // photos it couldn't read
  double shown_at = -1;          // toolkit time the sheet was last shown
};

struct ReelSheet {
  std::shared_ptr<const ViewContext> request;
  std::string title;
  std::uint64_t seed = 0;
  std::optional<ReelPlanSummary> plan;
  std::optional<double> changed_at;  // toolkit time of the last change that needs a new plan
  std::string error;
  std::optional<std::filesystem::path> music;
  std::shared_ptr<ReelPreview> preview = std::make_shared<ReelPreview>();
  std::uint64_t replans = 0;  // plans asked for since the sheet opened
};

// The stashed sheet when it was opened for the same project and sources, else a new one;
// the slot is empty afterwards.
ReelSheet reel_sheet_restore(const std::shared_ptr<const ViewContext>& request);
// Puts the sheet into this thread's slot, dropping what was there.
void reel_sheet_stash(ReelSheet sheet);
// The stashed sheet, left in its slot (the Find Music sheet puts its track there).
ReelSheet* stashed_reel_sheet();

void reel_preview_mark_shown(ReelPreview& preview, double now);
// Rebuilds the plan from the sheet's choices; the change that asked for it is settled.
void reel_sheet_replan(ReelSheet& sheet, AppState& state, bool forced);
void reel_preview_toggle(ReelSheet& sheet);
void reel_preview_pause(ReelSheet& sheet);
// The preview's own line: "Choose photos first." when the source has no photos.
std::optional<std::string> reel_preview_status(const ReelSheet& sheet, const AppState& state);
// None when the job started; else its refusal, which the sheet keeps as its error.
std::optional<std::string> start_reel_job(ReelSheet& sheet, AppState& state);

inline constexpr std::string_view reel_job_unavailable = "Reels can’t be made in this version yet.";

// What the frame hands the body and footer, and what they report back.
struct ReelFrameView {
  std::string status;
  bool status_error = false;
  std::optional<std::string> preview_line;
  float preview_height = 0;
  bool compact = false;
  bool make_pressed = false;
  bool close_requested = false;
};
void reel_sheet_body(ui::kit::Ui& ui, ReelSheet& sheet, AppState& state, ReelFrameView& view);
void reel_sheet_footer(ui::kit::Ui& ui, ReelSheet& sheet, AppState& state, ReelFrameView& view);

}  // namespace fotarium::app
