// Markers placed on a storyline's timeline: an anchored marker's source time turned into
// the timeline time of its clip or item.
#pragma once

#include <string>
#include <vector>

#include "core/video/clip.h"
#include "core/video/item.h"
#include "core/video/markers.h"

namespace fotarium::core::video {

// What a placed marker is on.
struct MarkerOwner {
  enum class Kind : std::uint8_t { Timeline, Section, Item };
  Kind kind = Kind::Timeline;
  std::string id;  // the section's or item's id
  friend bool operator==(const MarkerOwner&, const MarkerOwner&) = default;
};

struct PlacedMarker {
  EditMarker marker;
  double time = 0;  // timeline seconds
  MarkerOwner owner;
};

// Sorted by time, then by id: a timeline marker at its "at" (not below 0); an anchored
// one at the timeline time of its "at" in its clip, else in its placed item. Markers
// whose anchor names neither are left out.
std::vector<PlacedMarker> place_markers(const std::vector<EditMarker>& markers, const std::vector<Clip>& clips,
                                        const std::vector<EditItem>& items);

// The sort of placed markers: by time in the total order of doubles, then by id.
void sort_placed_markers(std::vector<PlacedMarker>& placed);

}  // namespace fotarium::core::video
