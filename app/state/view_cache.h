// The cached file list of the library view. Evaluating the view walks every file of the
// current project, so the state keeps the last evaluation (`ViewFiles`) under a key of
// cheap counters and settings (`ViewKey`) and evaluates again only when the key changes.
// A scan of the current project evaluates the view for its new records on the scan
// thread, so that the window only installs the result.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/catalogue/folder_tree.h"
#include "core/catalogue/library_marks.h"
#include "core/catalogue/model.h"
#include "core/catalogue/rules.h"
#include "core/settings.h"
#include "core/view/filters.h"
#include "core/view/view.h"

namespace fotarium::app {

struct AppState;

// The parameters of one evaluation of the view.
struct ViewQuery {
  core::ProjectFilters filters;
  std::string search;
  std::optional<std::string> folder;          // the relative folder of a Disk collection
  std::optional<std::string> virtual_folder;  // the id of a Folder collection
  std::optional<core::TextSet> only_ids;      // the camera originals' ids
  bool favorites_collection = false;
  bool marked_collection = false;
  core::SortKey sort = core::SortKey::Name;
  bool ascending = true;
  core::GroupBy group = core::GroupBy::None;
  bool stack_raw_pairs = true;
  double now_wall = 0;  // local ms, for relative date filters
  std::shared_ptr<const core::TextSet> uploads;  // full paths of the files online; null: none
  double nearby_radius = 250;                    // metres
};

struct ViewKey {
  std::optional<std::string> project;
  std::uint64_t edit_revision = 0;
  std::uint64_t view_revision = 0;
  std::uint64_t metadata = 0;  // the metadata revision when the view shows dates or places
  bool stack_raw_pairs = true;
  std::uint64_t uploads_generation = 0;
  friend bool operator==(const ViewKey&, const ViewKey&) = default;
};

using FileIndex = core::FilePositions;  // file id to record position

struct ViewFileGroup {
  std::string key;
  std::string title;
  std::uint64_t count = 0;
  std::uint64_t start = 0;  // position of its first file in the display order
  friend bool operator==(const ViewFileGroup&, const ViewFileGroup&) = default;
};

struct ExtensionCount {
  std::string extension;
  core::MediaKind kind = core::MediaKind::Other;
  std::uint64_t count = 0;
  friend bool operator==(const ExtensionCount&, const ExtensionCount&) = default;
};

// One evaluated view, shared read-only.
struct ViewFiles {
  core::LibraryView evaluation;
  std::vector<std::uint64_t> positions;  // record positions in display order
  // Record position to its index in `positions`; `not_shown` for records the view leaves out.
  static constexpr std::uint32_t not_shown = 0xFFFF'FFFF;
  std::vector<std::uint32_t> shown_index;
  std::vector<ViewFileGroup> groups;     // only when grouping is on
  std::vector<ExtensionCount> extensions;
};

// The smart-folder results of a project for the folders panel: its folder rows on disk
// and the files of each smart folder.
struct FolderRules {
  std::vector<core::FolderRow> disk_rows;
  std::unordered_map<std::string, std::uint64_t> smart_counts;  // folder id to its files
};
FolderRules evaluate_folder_rules(const core::MediaProject& project, const core::TextSet& collapsed);

struct FolderRulesPrecomputed {
  std::string project_id;
  std::uint64_t structure_revision = 0;
  std::optional<std::vector<std::string>> collapsed;
  FolderRules rules;
};

// What a scan of the current project receives to evaluate the view on its thread.
struct ViewRequest {
  ViewKey key;             // without its metadata part
  std::string query_text;  // the query's text form with now_wall 0 and no uploads
  ViewQuery query;
  std::optional<std::vector<std::string>> collapsed;
  friend bool operator==(const ViewRequest& a, const ViewRequest& b) {
    return a.key == b.key && a.query_text == b.query_text;
  }
};

// What the scan thread gives back for the view.
struct ScanViewPrecompute {
  core::MediaProject merged;
  bool unchanged = false;
  FileIndex index;
  std::optional<FolderRules> rules;
  std::shared_ptr<const ViewFiles> view;
};

ViewKey view_key(const AppState& state);
ViewQuery view_query(const AppState& state);
ViewFiles build_view_files(const core::MediaProject& project, const ViewQuery& query);
// The current project's record; none without one or when it is gone.
const core::MediaProject* current_project(const AppState& state);
std::shared_ptr<const ViewFiles> current_view_files(AppState& state);
const core::MediaFile* current_project_file(AppState& state, std::string_view file_id);
std::optional<ViewRequest> view_precompute_request(const AppState& state);
FileIndex build_file_index(const core::MediaProject& project);
// On a scan thread: merges the walk into the snapshot and, when the project changed and
// the scan carries a request, evaluates its smart folders and the view.
ScanViewPrecompute scan_view_precompute(const core::MediaProject& walk, const core::MediaProject& snapshot,
                                        const std::optional<ViewRequest>& request);

}  // namespace fotarium::app
