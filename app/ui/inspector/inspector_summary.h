// What the inspector shows for the library's selection, worked out without drawing: the
// case (no project, nothing, one file, several), the texts, the shared flag and rating of
// the selected photos, the file previewed, and which action buttons apply. The summary of
// several files is kept in one slot per window thread and made again only when the
// selected-files list, the library or the view changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/state/selection.h"
#include "app/ui/folders/folder_counts.h"
#include "core/catalogue/model.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// Flag bytes as the inspector hands them on: 0 pick, 1 reject, 2 none or mixed.
inline constexpr std::uint8_t shown_flag_pick = 0, shown_flag_reject = 1, shown_flag_none = 2;

// How a set of files sits in the current project's virtual folders.
inline FolderMembershipList folder_membership_summary(const AppState& state, std::span<const std::string> ids) {
  return folder_membership_counts(state, ids);
}

// Two or more selected files.
struct SelectionSummary {
  std::string title;  // "3 photos selected"
  std::vector<std::string> ids;
  FolderMembershipList membership;
  std::uint64_t total_size = 0;
  // The flag every selected photo shares; 2 when they differ, lack one, or no photo is selected.
  std::uint8_t flag = shown_flag_none;
  // 1: every selected photo has the same rating; 0: not; 2: no photo is selected.
  std::uint8_t rating_state = 2;
  std::uint8_t rating = 0;  // the first photo's, meaningful with rating_state 1
};

SelectionSummary summarize_selection(const AppState& state, std::span<const core::MediaFile> files);
// The summary of `files`, reused while the list object, the library's revision, the view's
// revision and the current project are those it was made for.
std::shared_ptr<const SelectionSummary> selection_summary_cached(AppState& state, const SharedFiles& files);
// How many summaries were made on this thread (the cache's misses).
std::uint64_t selection_summaries_made();

// The inspector's content for a frame.
struct InspectorContent {
  enum class Case : std::uint8_t { no_project, nothing, one, several };
  Case shown = Case::no_project;
  // nothing: "1,204 files · 2.1 GB"; several: the summary's title.
  std::string title;
  // several: the total size.
  std::string size_line;
  std::optional<core::MediaFile> preview;  // the first selected file
  std::vector<std::string> ids;            // the files acted on, in the list's order
  bool flag_rows = false;
  std::uint8_t flag = shown_flag_none;
  bool has_rating = false;
  std::uint8_t rating = 0;
  std::shared_ptr<const SelectionSummary> summary;  // several only
};

InspectorContent inspector_content(AppState& state, const SharedFiles& files);

// The no-selection line: format_count of the files and format_size of their total.
std::string no_selection_line(std::uint64_t files, std::uint64_t total_size);
// The preview's height for an available width: 0.66 × width to the nearest point.
float inspector_preview_height(float width);
// The placeholder of a preview without its thumbnail: the extension without leading dots,
// in upper case ("HEIC").
std::string preview_extension_text(std::string_view extension);
// "Play (Space)" for a video, "Open the viewer (Space)" for every other kind.
std::string_view preview_hover_text(core::MediaKind kind);

// Which of the second row's buttons show for these ids: "Edit" for one photo, "Export…"
// when a photo is among them.
struct InspectorButtons {
  bool edit = false;
  bool export_images = false;
};
InspectorButtons inspector_buttons(AppState& state, std::span<const std::string> ids);
// The paths of the ids that are still files of the current project, in the ids' order.
std::vector<std::string> inspector_paths(AppState& state, std::span<const std::string> ids);
// The star tooltips: "1 star", "2 stars" …
std::string star_hover_text(int stars);
// A click on star `star` with `current` shown: that rating, or 0 when it is the current one.
std::uint8_t star_click_rating(int star, std::uint8_t current);
// The flag a click on Pick (or Reject) sets: none when it is the one shown, else itself.
std::uint8_t flag_click_value(bool pick, std::uint8_t shown);

}  // namespace ui
}  // namespace fotarium::app
