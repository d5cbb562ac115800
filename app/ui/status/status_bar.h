// The status bar: the lowest strip of the library screen. Its left side sums up the view
// (files, size, what is selected, what is marked, the culling keys); its right side holds
// the thumbnail-size slider in the grid and a chip naming what runs, whose popup lists each
// running job with its progress and a "Cancel" button, or "Reading folders…" while only
// folders are being read.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/fileops/file_job.h"
#include "app/state/activity.h"
#include "app/state/selection.h"
#include "app/state/view_cache.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app {
struct AppState;
struct FileOps;
}

namespace fotarium::app::ui {

inline constexpr Color marked_count_color = kit::rgb(142, 68, 207);
inline constexpr std::string_view culling_keys_text = "P pick · X reject · U unflag · 0–5 stars";

// The selection's text: the selected files' sizes with the sizes of their stacked RAW
// partners (found through `file_by_id`), and their picks and rejects.
std::string selection_summary_text(const std::vector<core::MediaFile>& selected, const ViewFiles& view,
                                   const std::function<const core::MediaFile*(std::string_view id)>& file_by_id);

// The per-thread cache of the selection text. It holds the two shared lists themselves, so
// a new list made where a freed one lay is never taken for it.
struct SelectionSummaryCache {
  SharedFiles selected;
  std::shared_ptr<const ViewFiles> view;
  std::string text;
};
SelectionSummaryCache& selection_summary_cache();

// The left side's main text: the selection's when files are selected, else the view's;
// empty without a current project.
std::string status_summary_text(AppState& state, const SharedFiles& selected,
                                const std::shared_ptr<const ViewFiles>& view);

// What the right side lists: the file jobs waiting or running, in queue order, and the
// activities, in list order.
struct RunningWork {
  std::vector<FileJobView> jobs;
  std::vector<ActivityHandle> activities;
  std::size_t total() const { return jobs.size() + activities.size(); }
};
RunningWork running_work(AppState& state);
// The chip's label: the first job's title (else the first activity's), then " and ", the
// number of the others and " more" when there are others.
std::string running_chip_label(std::string_view first_title, std::size_t total);
// What the right side says: the chip's label while work runs (the first file job's title,
// else the first activity's), "Reading folders…" while only folders are read, else nothing.
std::string status_activity_text(const RunningWork& work, bool reading_folders);
// The left side's width: the row's width less 180 with the slider and 230 while busy (8
// otherwise), at least 60.
float status_left_width(float available, bool slider, bool busy);
// Stores a thumbnail size held within 120..400 and marks the settings changed.
void store_thumbnail_size(AppState& state, float size);

// The strip's content, once per frame.
void status_bar(Ui& ui, AppState& state);
void status_row(Ui& row, AppState& state, bool slider, bool busy, const SharedFiles& selected,
                const std::shared_ptr<const ViewFiles>& view, std::uint64_t marked);
void status_summary(Ui& ui, float width, AppState& state, const SharedFiles& selected,
                    const std::shared_ptr<const ViewFiles>& view, std::uint64_t marked);
void status_activity(Ui& ui, AppState& state, bool slider, Color text_dim);
void running_popup(Ui& popup, AppState& state, const RunningWork& work);
void file_job_row(Ui& row, const FileJobView& job, FileOps& queue);
void activity_row(Ui& row, const ActivitySnapshot& snapshot, const ActivityHandle& activity);

}  // namespace fotarium::app::ui
