// The groups of the library view: the sorted shown files split under headers by day,
// month, kind, folder, rating or place, and the coordinates read back out of a place
// group's key.
//
// A group's key tells it apart from the others and stays the same while its members
// change, so that the grid can remember which groups the user folded. Groups appear in
// the order of their first member in the shown list, except where a grouping orders
// them itself (folders by path, ratings from five stars down, places before the files
// without one).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/catalogue/model.h"
#include "core/catalogue/rules.h"
#include "core/settings.h"

namespace fotarium::core {

// Splits the shown files (positions into `files`, in the order shown) into groups:
//   none      one group "all" with an empty title holding every shown file, also when
//             there is none;
//   day       "day:2024-03-05" titled "5 Mar 2024", the detail the times of day the
//             group spans ("09:05–17:30", or "10:15" for one time);
//   month     "month:2024-03" titled by the month of the file that opened it ("March 2024");
//   kind      "Videos", "Images", "Audio", "Documents" or "Other";
//   folder    as `group_by_folder`;
//   rating    by `rating_group`, five stars first and rejects last;
//   location  the places of `group_places` at `radius_metres` over every located file of
//             the project, keyed "place:48.85661,2.35222" and titled
//             "48.85661° N, 2.35222° E" with the span of the members' dates as detail;
//             then "No Location", then "Reading Locations…" for photos and videos whose
//             metadata has not been read yet.
// A file's date is its capture time, or else its modification time on the local wall
// clock. `folder` is the selected disk folder (empty when none) and `project_name` the
// project's name; only folder groups use them.
std::vector<ViewGroup> group_view_files(std::span<const MediaFile> files, std::span<const std::uint64_t> shown,
                                        GroupBy group, std::string_view folder, std::string_view project_name,
                                        double radius_metres);

// The same with the dates of the files already worked out: `dates[i]` is the date of
// `files[i]` (capture time, or local modification time). The library view works them
// out once per rebuild and shares them between its filter, its sort and its groups.
std::vector<ViewGroup> group_view_files(std::span<const MediaFile> files, std::span<const std::uint64_t> shown,
                                        GroupBy group, std::string_view folder, std::string_view project_name,
                                        double radius_metres, std::span<const double> dates);

// Groups the shown files by the folder that holds them, keyed "folder:" and the folder's
// relative path, in the order of `compare_folder_paths`. With a folder selected, its own
// files are titled with its last component and " (this folder)" and those below it with
// their path below it ("Rome" for "Trips/Rome" when "Trips" is selected); without one,
// each group is titled with its path, the files at the top level with the project's
// name and " (top level)". Folders compare exactly, as paths do on this system.
std::vector<ViewGroup> group_by_folder(std::span<const MediaFile> files, std::span<const std::uint64_t> shown,
                                       std::string_view folder, std::string_view project_name);

// The latitude and longitude of a place group's key ("place:48.85661,2.35222"): both
// parts after "place:", split at the first ",", must be whole decimal numbers (sign,
// digits, point, exponent; no infinities). None for any other text.
std::optional<GpsPosition> parse_place_key(std::string_view key);

}  // namespace fotarium::core
