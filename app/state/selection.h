// The selection of the library view: a set of file ids with a change stamp taken from one
// counter of the process, the focused file, the range anchor, the one-frame scroll request
// and the file open in the full viewer; and the lists derived from the current view (its
// files, the selected ones, the marked ones) with the cached forms the views ask for
// every frame. Marks are a field of the records and outlive the selection.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue/model.h"

namespace fotarium::app {

struct AppState;

// The next stamp of the process-wide counter; every change of a selection takes one.
std::uint64_t next_selection_generation();

// A click in the grid or list with the modifier keys held: plain selects only the file,
// Ctrl toggles it, Shift selects the range from the anchor (added to the selection with
// Ctrl as well).
void click_select(AppState& state, const std::string& file_id, bool ctrl, bool shift);
// A keyboard step of the focus through the view (±1, ± a row); Shift extends the range.
void move_focus(AppState& state, std::int64_t step, bool shift);
// Makes the file the only selected one, focused and the anchor of ranges, and asks the
// view to bring it into sight.
void select_only(AppState& state, const std::string& file_id);
void select_all(AppState& state);
void clear_selection(AppState& state);
// How names are compared: byte for byte, or with the ASCII letters' case ignored (the
// rest of the bytes still exactly).
enum class NameCase : std::uint8_t { exact, ascii_ignored };
// Selects the view's first file of each given name (names are bytes); the number of
// selected files afterwards.
std::size_t select_by_names(AppState& state, const std::vector<std::string>& names,
                            NameCase name_case = NameCase::exact);
void open_in_viewer(AppState& state, const std::string& file_id);
void close_viewer(AppState& state);
// Drops from the selection every id that `keep` refuses.
void prune_selection(AppState& state, const std::function<bool(const std::string&)>& keep);

// The view's files in display order, the first `limit` of them; empty without a current
// project.
std::vector<std::string> view_file_ids(AppState& state,
                                       std::size_t limit = std::numeric_limits<std::size_t>::max());
std::vector<core::MediaFile> view_file_records(AppState& state);
// The selected files that the view shows, in view order.
std::vector<std::string> selected_files(AppState& state);
std::vector<core::MediaFile> selected_files_in_view(AppState& state);

using SharedFiles = std::shared_ptr<const std::vector<core::MediaFile>>;

struct SelectedFilesKey {
  std::uint64_t edit_revision = 0;
  std::uint64_t metadata_revision = 0;
  std::uint64_t view_revision = 0;
  std::size_t selected = 0;
  std::uint64_t selection_generation = 0;
  // What else decides the view's list: the project, stacked pairs, the files online.
  std::optional<std::string> project;
  bool stack_raw_pairs = true;
  std::uint64_t uploads_generation = 0;
  friend bool operator==(const SelectedFilesKey&, const SelectedFilesKey&) = default;
};

struct SelectedFilesCache {
  std::optional<SelectedFilesKey> key;
  SharedFiles files = std::make_shared<const std::vector<core::MediaFile>>();
};

// `selected_files_in_view`, built again only when the library, the view or the selection
// changed since the last call; the views ask for it every frame.
SharedFiles selected_files_cached(AppState& state);

// The current project's marked files outside its excluded folders: those the view shows
// first, in view order, then the rest in natural order of their relative paths.
std::vector<std::string> marked_files(AppState& state);

struct ProjectSummary {
  std::uint64_t files = 0;
  std::uint64_t favorites = 0;
  std::uint64_t marked = 0;
  friend bool operator==(const ProjectSummary&, const ProjectSummary&) = default;
};

struct ProjectSummaryCache {
  std::uint64_t edit_revision = 0;
  std::optional<std::string> project;
  ProjectSummary summary;
};

// The current project's counts of files, favourites and marked files, counted again only
// after an edit of the library or a change of project.
ProjectSummary project_summary(AppState& state);

// The folder a Disk collection shows (or the project's folder); none without a project.
std::optional<std::string> current_folder_path(const AppState& state);

}  // namespace fotarium::app
