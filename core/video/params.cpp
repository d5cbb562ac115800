#include "core/video/params.h"

#include <span>

namespace fotarium::core::video {

const std::array<ParamDescriptor, 5> transform_params = {{
    {"x", "Position X", "%", 0, -2, 2, 100, 1, true, "position"},
    {"y", "Position Y", "%", 0, -2, 2, 100, 1, true, "position"},
    {"scale", "Scale", "%", 1, 0.02, 5, 100, 5, false, ""},
    {"rotation", "Rotation", "°", 0, -3600, 3600, 1, 1, true, ""},
    {"opacity", "Opacity", "%", 1, 0, 1, 100, 5, false, ""},
}};

const std::array<ParamDescriptor, 4> crop_params = {{
    {"cropLeft", "Left", "%", 0, 0, 0.95, 100, 1, true, ""},
    {"cropRight", "Right", "%", 0, 0, 0.95, 100, 1, true, ""},
    {"cropTop", "Top", "%", 0, 0, 0.95, 100, 1, true, ""},
    {"cropBottom", "Bottom", "%", 0, 0, 0.95, 100, 1, true, ""},
}};

const std::array<ParamDescriptor, 1> audio_params = {{
    {"volume", "Volume", "%", 1, 0, 3.981, 100, 5, false, ""},
}};

const std::array<ParamDescriptor, 9> mask_params = {{
    {"mask.x", "Mask X", "%", 0, -1, 1, 100, 1, true, "mask.position"},
    {"mask.y", "Mask Y", "%", 0, -1, 1, 100, 1, true, "mask.position"},
    {"mask.width", "Mask Width", "%", 0.5, 0.01, 3, 100, 1, false, ""},
    {"mask.height", "Mask Height", "%", 0.5, 0.01, 3, 100, 1, false, ""},
    {"mask.rotation", "Mask Rotation", "°", 0, -3600, 3600, 1, 1, true, ""},
    {"mask.feather", "Feather", "%", 0.03, 0, 0.5, 100, 1, true, ""},
    {"mask.round", "Roundness", "%", 0.15, 0, 1, 100, 5, false, ""},
    {"mask.softIn", "Inner Softness", "%", 0, 0, 0.5, 100, 0.5, true, ""},
    {"mask.softOut", "Outer Softness", "%", 0, 0, 0.5, 100, 0.5, true, ""},
}};

namespace {

// The lists in the order in which groups are collected (the sound list has no group).
const std::array<std::span<const ParamDescriptor>, 4> all_lists = {
    std::span<const ParamDescriptor>(transform_params), std::span<const ParamDescriptor>(crop_params),
    std::span<const ParamDescriptor>(audio_params), std::span<const ParamDescriptor>(mask_params)};

}  // namespace

const ParamDescriptor* param_descriptor(std::string_view name) {
  for (std::span<const ParamDescriptor> list : all_lists) {
    for (const ParamDescriptor& descriptor : list) {
      if (descriptor.key == name) return &descriptor;
    }
  }
  return nullptr;
}

double param_default(std::string_view name) {
  const ParamDescriptor* descriptor = param_descriptor(name);
  return descriptor != nullptr ? descriptor->default_value : 0.0;
}

std::vector<std::string_view> param_group_names(std::string_view name) {
  const ParamDescriptor* descriptor = param_descriptor(name);
  if (descriptor == nullptr) return {};
  if (descriptor->group.empty()) return {descriptor->key};
  std::vector<std::string_view> names;
  for (std::span<const ParamDescriptor> list : all_lists) {
    for (const ParamDescriptor& other : list) {
      if (other.group == descriptor->group) names.push_back(other.key);
    }
  }
  return names;
}

}  // namespace fotarium::core::video
