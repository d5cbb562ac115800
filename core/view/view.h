// The library view: which files of a project the grid and list show for the selected
// folder, section and toolbar filters, in which order and under which headers, with the
// counts that the filter menus and the status bar print; and the status texts of the
// view and of a selection.
//
// The view is rebuilt from scratch whenever the project, the selection of folders or a
// filter changes, so evaluating it is a handful of passes over the project's files with
// hash lookups, and only the shown files are sorted.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/model.h"
#include "core/catalogue/rules.h"
#include "core/scan/kinds.h"
#include "core/settings.h"
#include "core/view/filters.h"

namespace fotarium::core {

// What the library view asks for.
struct ViewQuery {
  ProjectFilters filters;                       // the project's toolbar filters
  std::string search;                           // the search field's text
  std::optional<std::string> folder;            // the selected disk folder; "" is the project folder
  std::optional<std::string> virtual_folder_id; // "virtualFolderId": the selected virtual folder
  std::optional<TextSet> id_set;                // "idSet": only these files are in scope
  double now = 0;                               // local ms, for the relative date filters
  std::optional<TextSet> uploaded_paths;        // "uploadedPaths": full paths of files online
  double radius = 0;                            // metres: the nearby filter and place groups
  bool favorites_section = false;               // "favoritesSection"
  bool marked_section = false;                  // "markedSection"
  bool ascending = true;
  bool stack_raw_pairs = true;                  // "stackRawPairs"
  SortKey sort = SortKey::Name;
  GroupBy group = GroupBy::None;
};

// What the library view shows. Scope files pass the folder, section and search; final
// files also pass the toolbar filters; shown files are the final files less the RAW files
// stacked behind their pictures. Positions index the project's files as evaluated.
struct LibraryView {
  std::vector<ViewGroup> groups;
  std::vector<std::uint64_t> order;  // the groups' members in group order: the shown files
  // Scope files per extension (without leading ".", lower-cased), most frequent first,
  // equal counts by extension.
  std::vector<std::pair<std::string, std::uint64_t>> formats;
  std::map<MediaKind, std::uint64_t> kind_counts;  // "kindCounts": scope files per kind
  std::uint64_t scope_count = 0;
  std::uint64_t favorite_count = 0;
  // Scope photos by flag, and those rated at least 1, 2, 3, 4 and 5 stars.
  std::uint64_t pick_count = 0;
  std::uint64_t reject_count = 0;
  std::uint64_t unflagged_count = 0;
  std::array<std::uint64_t, 5> rated_at_least{};
  // Scope photos and videos online or not, and online plus those found near them.
  std::uint64_t uploaded_count = 0;
  std::uint64_t not_uploaded_count = 0;
  std::uint64_t uploaded_or_nearby_count = 0;
  std::uint64_t panorama_count = 0;
  RawPartners raw_pairs;  // "rawPairs": kept picture's id to the hidden RAW file's id
  // Shown photos by flag and rating.
  std::uint64_t shown_pick_count = 0;
  std::uint64_t shown_reject_count = 0;
  std::uint64_t shown_unflagged_count = 0;
  std::array<std::uint64_t, 5> shown_rated_at_least{};
  std::uint64_t folder_total = 0;   // files in the selected folder and below it
  std::uint64_t folder_direct = 0;  // of those, the ones directly in it
  std::uint64_t total_size = 0;     // bytes of the final files, stacked RAW files included
  bool filtered = false;            // a search, date filter or toolbar filter narrows the view

  friend bool operator==(const LibraryView&, const LibraryView&) = default;
};

// Evaluates the view of the project for the query. Never fails; a query that names a
// virtual folder the project lacks, or an empty id set, shows nothing.
//
// Scope: files in excluded disk folders are hidden unless the selected folder lies in
// that excluded folder; then the id set, the virtual folder (or, with none selected, the
// files of excluded virtual folders hidden), the favourites or marked section, the
// selected folder (only its own files with "this folder only"), the date filter on the
// file's date, and the search (the lower-cased relative path contains the trimmed,
// lower-cased search text). Toolbar filters: flag and lowest rating (photos only), kind,
// favourites, panoramas, types, and the online state (photos and videos only; "nearby"
// adds files within the radius of an uploaded file's location). Then RAW+JPEG pairs are
// stacked (unless the types filter names a RAW format), the shown files sorted stably
// by the sort key (descending reverses the whole order), and grouped.
LibraryView evaluate_view_files(const MediaProject& project, const ViewQuery& query);

// Which candidates lie within `radius` metres (straight through the earth, on a sphere of
// 6,371,008.8 m) of some anchor; one answer per candidate, in order. None are near when
// there are no anchors or the radius is not above 0.
std::vector<bool> files_near_uploads(std::span<const GpsPosition> anchors, std::span<const GpsPosition> candidates,
                                     double radius);

// The status bar's text of the view: "120 files · 1.2 GB", "3 of 120 files · 4.5 MB
// · subfolders hidden", "40 files · 80 in subfolders · 2 RAW+JPEG pairs stacked · 1 GB",
// each followed by the shown picks and rejects ("· 3 picks · 1 reject") when there are
// any. `in_folder`: a disk folder is selected; `hide_subfolders`: only its own files are
// shown; `count_subfolders`: the caller wants the files below it counted.
std::string view_status_label(const LibraryView& view, bool in_folder, bool hide_subfolders, bool count_subfolders);

// "3 of 120 files selected · 12.4 MB", followed by the selection's picks and rejects
// ("· 2 picks") when there are any.
std::string selection_status_label(std::uint64_t selected, std::uint64_t total, std::uint64_t size,
                                   std::uint64_t picks, std::uint64_t rejects);

// "3 photos selected" when every selected file is a photo, "1 video selected" when every
// one is a video, else "2 files selected" (an empty list included). `count` is the
// number of selected files that the text states.
std::string selection_count_label(std::span<const MediaFile> files, std::uint64_t count);

}  // namespace fotarium::core
