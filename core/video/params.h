// The built-in animatable parameters of clips and connected items, and the nine values
// that place and soften a mask: one fixed table of descriptors. Defaults of parameters
// that a clip does not store, the ranges that window values are clamped to, and the
// pairs that are keyed together all come from here.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::core::video {

struct ParamDescriptor {
  std::string_view key;
  std::string_view label;
  std::string_view unit;  // "%" or "°"
  double default_value = 0;
  double min = 0;
  double max = 0;
  double display_factor = 1;  // the shown number is the stored value times this
  double step = 1;            // in shown units
  bool flag = false;          // carried for the sliders that show the value
  std::string_view group;     // parameters of one group are one point; empty for none
};

// Numbers by parameter name, such as a window's mask values.
using ValueMap = std::map<std::string, double, std::less<>>;

// The rows of the mask values ("mask.x" … "mask.softOut") are the grade windows' value
// table as well.
using MaskParam = ParamDescriptor;

extern const std::array<ParamDescriptor, 5> transform_params;
extern const std::array<ParamDescriptor, 4> crop_params;
extern const std::array<ParamDescriptor, 1> audio_params;
extern const std::array<ParamDescriptor, 9> mask_params;

// The descriptor whose key equals `name` exactly; none for any other name.
const ParamDescriptor* param_descriptor(std::string_view name);
// Its default, 0 for a name without a descriptor.
double param_default(std::string_view name);
// The names keyed together with `name`: its group's members in table order ("x" gives
// x, y), else the name alone when it has a descriptor, else nothing.
std::vector<std::string_view> param_group_names(std::string_view name);

}  // namespace fotarium::core::video
