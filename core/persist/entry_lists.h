// Lenient readers of JSON lists whose entries are taken one by one: an entry that lacks
// what the application needs is skipped, and the rest of the list is still read.
//
// Each reader takes the elements of an already parsed array that remain to be read,
// returns the next usable entry and moves `remaining` past it (to the end when there is
// none), so a caller collects the entries in array order:
//
//   std::span<const Json> rest = uses_array;
//   while (auto use = next_history_use(rest)) asset.uses.push_back(std::move(*use));
//
// `json_xy_points` reads a whole list of points the same way in one call.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/persist/json.h"
#include "core/uploads.h"

namespace fotarium::core {

// The next element of an asset's "uses" that is an object with a string "id" and a
// string "kind" (or, failing that, "type"); "title" and "url" are taken when strings.
std::optional<HistoryUse> next_history_use(std::span<const Json>& remaining);

// A copy of the next element of an edit document's "multicams" that is an object with a
// string "id", every other key kept as stored.
std::optional<Json> next_multicam_entry(std::span<const Json>& remaining);

// The (x, y) points of a recipe's point list, in array order: each element that is an
// object whose "x" and "y" are both numbers (whole or not) gives one point; every other
// element is skipped. A value that is not an array holds no points.
std::vector<std::pair<double, double>> json_xy_points(const Json& array);

}  // namespace fotarium::core
