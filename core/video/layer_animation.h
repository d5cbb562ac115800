// Layer animations: how a section or item comes in, goes out and loops, as factors and
// offsets the frame renderer applies on top of the layer's own placement.
#pragma once

#include <optional>
#include <string_view>

#include "core/video/layer_options.h"

namespace fotarium::core::video {

struct AnimationTransform {
  double scale = 1;     // factor on the layer's size
  double x = 0;         // frame widths, positive to the right
  double y = 0;         // frame heights, positive upward
  double rotation = 0;  // degrees added to the layer's rotation
  double opacity = 1;   // factor on the layer's opacity
  double blur = 0;
  friend bool operator==(const AnimationTransform&, const AnimationTransform&) = default;
};

// The transform `time` seconds into a layer `duration` seconds long: its in and out
// animations (each at most half the layer) and its loop on top.
AnimationTransform layer_animation_transform(const std::optional<LayerAnimation>& animation, double time,
                                             double duration);
// Applies one in or out kind at `amount` away from rest (1 fully away, 0 at rest).
void apply_layer_animation(std::string_view kind, double amount, bool entering, AnimationTransform& transform);

}  // namespace fotarium::core::video
