#include "core/video/layer_options.h"

#include <algorithm>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

LayerAnimation animation_from(const Json& value) {
  LayerAnimation animation;
  if (!value.is_object()) return animation;
  const JsonObject& object = value.as_object();
  animation.in_kind = json_text(json_member(object, "inKind"));
  animation.out_kind = json_text(json_member(object, "outKind"));
  animation.loop_kind = json_text(json_member(object, "loopKind"));
  animation.in_duration = json_double(json_member(object, "inDuration")).value_or(0.6);
  animation.out_duration = json_double(json_member(object, "outDuration")).value_or(0.6);
  animation.loop_speed = json_double(json_member(object, "loopSpeed")).value_or(1);
  return animation;
}

std::optional<double> unit_amount(const Json* value) {
  std::optional<double> number = json_double(value);
  if (!number) return std::nullopt;
  return std::clamp(*number, 0.0, 1.0);
}

}  // namespace

LayerOptions layer_options_from_json(const Json* value) {
  LayerOptions options;
  if (value == nullptr || !value->is_object()) return options;
  const JsonObject& object = value->as_object();
  options.blend = json_text(json_member(object, "blend"));
  if (const Json* mask = json_member(object, "mask"); mask != nullptr && mask->is_object()) {
    options.mask = mask_from_json(*mask);
  }
  if (const Json* animation = json_member(object, "animation")) options.animation = animation_from(*animation);
  options.motion_blur = unit_amount(json_member(object, "motionBlur"));
  options.stabilize = unit_amount(json_member(object, "stabilize"));
  options.kept = json_extra_keys(object, {"blend", "mask", "animation", "motionBlur", "stabilize"});
  return options;
}

std::optional<Json> layer_options_to_json(const LayerOptions& options) {
  JsonObject object = options.kept;
  if (options.blend && *options.blend != "normal") object.insert_or_assign("blend", *options.blend);
  if (options.mask) object.insert_or_assign("mask", mask_to_json(*options.mask));
  if (const std::optional<LayerAnimation>& a = options.animation; a && (a->in_kind || a->out_kind || a->loop_kind)) {
    JsonObject animation;
    if (a->in_kind) animation.emplace("inKind", *a->in_kind);
    animation.emplace("inDuration", json_number(a->in_duration));
    if (a->out_kind) animation.emplace("outKind", *a->out_kind);
    animation.emplace("outDuration", json_number(a->out_duration));
    if (a->loop_kind) animation.emplace("loopKind", *a->loop_kind);
    animation.emplace("loopSpeed", json_number(a->loop_speed));
    object.insert_or_assign("animation", std::move(animation));
  }
  if (options.motion_blur && *options.motion_blur > 0) {
    object.insert_or_assign("motionBlur", json_number(*options.motion_blur));
  }
  if (options.stabilize && *options.stabilize > 0) object.insert_or_assign("stabilize", json_number(*options.stabilize));
  if (object.empty()) return std::nullopt;
  return std::optional<Json>(std::in_place, std::move(object));
}

}  // namespace fotarium::core::video
