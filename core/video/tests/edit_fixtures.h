// Small records of an edit for the tests: a storyline clip, a connected item and a marker
// with the fields the tests care about and everything else at its default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/video/clip.h"
#include "core/video/item.h"
#include "core/video/markers.h"

namespace fotarium::core::video {

inline Clip clip_of(std::string id, std::string asset, double in, double out, std::optional<double> speed = {}) {
  Clip clip;
  clip.id = std::move(id);
  clip.asset_id = std::move(asset);
  clip.in_ = in;
  clip.out = out;
  clip.speed = speed;
  return clip;
}

// An item playing `length` seconds of its source from 0.
inline EditItem item_of(std::string id, std::string anchor, double at, double length, std::int64_t lane = 1,
                        std::string kind = "title") {
  EditItem item;
  item.id = std::move(id);
  item.anchor = std::move(anchor);
  item.at = at;
  item.out = length;
  item.lane = lane;
  item.kind = std::move(kind);
  return item;
}

inline EditMarker marker_of(std::string id, std::optional<std::string> anchor, double at,
                            std::string kind = "chapter") {
  EditMarker marker;
  marker.id = std::move(id);
  marker.anchor = std::move(anchor);
  marker.at = at;
  marker.kind = std::move(kind);
  return marker;
}

}  // namespace fotarium::core::video
