// The layer options of a section or connected item, kept in its "layer" member: blend
// mode, layer mask, in, out and loop animations, motion blur and stabilisation, with
// every other key kept.
#pragma once

#include <optional>
#include <string>

#include "core/persist/json.h"
#include "core/video/mask_shape.h"

namespace fotarium::core::video {

struct LayerAnimation {
  std::optional<std::string> in_kind;
  double in_duration = 0.6;  // seconds
  std::optional<std::string> out_kind;
  double out_duration = 0.6;
  std::optional<std::string> loop_kind;
  double loop_speed = 1;
  friend bool operator==(const LayerAnimation&, const LayerAnimation&) = default;
};

struct LayerOptions {
  std::optional<std::string> blend;
  std::optional<Mask> mask;
  std::optional<LayerAnimation> animation;
  std::optional<double> motion_blur;  // 0…1
  std::optional<double> stabilize;    // 0…1
  JsonObject kept;
  friend bool operator==(const LayerOptions&, const LayerOptions&) = default;
};

// A value that is not an object gives no options at all.
LayerOptions layer_options_from_json(const Json* value);
inline LayerOptions layer_options_from_json(const std::optional<Json>& value) {
  return layer_options_from_json(value ? &*value : nullptr);
}
// None when nothing would be written ("blend" "normal" and an animation without kinds
// are not).
std::optional<Json> layer_options_to_json(const LayerOptions& options);

}  // namespace fotarium::core::video
