// Break Apart Clip Items: a compound clip replaced by its compound's contents at the same
// place. Contents move back as they are when the clip shows its whole compound unchanged
// and nothing else plays it; otherwise they are copied out as the clip shows them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/video/clip.h"
#include "core/video/compound.h"
#include "core/video/item.h"
#include "core/video/markers.h"

namespace fotarium::core::video {

struct BrokenApart {
  std::vector<Clip> clips;
  std::vector<EditItem> items;
  std::vector<EditMarker> markers;
  // The compound clip carried its own parameters, grade, effects or sound settings, which
  // cannot be spread over its contents.
  bool settings_left_out = false;
};

// Nothing when no clip with the id plays a compound, or the compound is missing, empty,
// or shows nothing. `shared`: another clip anywhere in the edit plays the same compound.
std::optional<BrokenApart> break_apart_compound_clip(const std::vector<Clip>& clips, const std::vector<EditItem>& items,
                                                     const std::vector<EditMarker>& markers, std::string_view clip_id,
                                                     const CompoundIndex& index, bool shared);

}  // namespace fotarium::core::video
