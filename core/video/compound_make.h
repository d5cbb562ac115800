// Make Compound Clip: the run of storyline clips from the first to the last selected one,
// with the items and markers that belong to them, packed into a new compound that one new
// storyline clip plays in the run's place. The edit keeps its length.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/video/clip.h"
#include "core/video/compound.h"
#include "core/video/item.h"
#include "core/video/markers.h"

namespace fotarium::core::video {

struct MadeCompound {
  std::vector<Clip> clips;            // the level's new storyline
  std::vector<EditItem> items;        // the items that stay on the level
  std::vector<EditMarker> markers;    // the markers that stay on the level
  CompoundClip compound;              // for the caller to add to the edit's compounds
  std::string new_clip_id;            // the clip that plays it, for the caller to select
};

// Nothing when no selected id names a clip of this level, or when the compound would nest
// deeper than four levels below the top storyline (`open_depth` compounds are open above
// this level).
std::optional<MadeCompound> make_compound_clip(const std::vector<Clip>& clips, const std::vector<EditItem>& items,
                                               const std::vector<EditMarker>& markers,
                                               const std::vector<std::string>& selected, const CompoundIndex& index,
                                               int open_depth, const std::optional<std::string>& name);

}  // namespace fotarium::core::video
