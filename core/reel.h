// Reels: short videos made from a project's pictures and clips, in time order.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "core/catalogue/model.h"

namespace fotarium::core {

// File id to the time a reel places the file at (local wall-clock ms), when known.
using ReelTimes = std::unordered_map<std::string, std::optional<double>>;

// The is-before test of the stable sort that puts a reel's files in time order. A
// file's time is the one `times` holds for its id, else its capture time, else its
// modification time as a local reading. The earlier time comes first; equal times go by
// name, byte by byte (a name that is a prefix of the other first). When either time is
// not a number, neither file comes first.
bool reel_time_order(const MediaFile& a, const MediaFile& b, const ReelTimes& times);

}  // namespace fotarium::core
