// What a storyline clip that plays a compound shows of it on the outer level: the
// compound's clips cut to the clip's range and timed by its speed, with the compound's
// items placed on those pieces; and the mapping of a time on the compound's own timeline
// to the piece under it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/video/clip.h"
#include "core/video/compound.h"
#include "core/video/item.h"

namespace fotarium::core::video {

struct CompoundExpansion {
  std::vector<Clip> clips;
  std::vector<EditItem> items;
  // One per piece: the inner clip uncut, the piece's id, its start and end on the
  // compound's own timeline, and the inner clip's start there as offset.
  std::vector<PlacedClip> pieces;
};

// Each piece's id is the prefix, its inner clip's id and, for a second or later piece of
// the same inner clip, "#" and a number; the first piece carries the clip's transition.
// Nothing when the clip shows nothing of its compound.
CompoundExpansion expand_compound_clip(const Clip& clip, const std::vector<Clip>& inner_clips,
                                       const std::vector<EditItem>& inner_items, std::string_view prefix);

// The piece under a time of the compound's own timeline (held within the pieces) and the
// source time there; nothing for no pieces.
std::optional<std::pair<std::string, double>> compound_time_anchor(double time, const std::vector<PlacedClip>& pieces);

}  // namespace fotarium::core::video
