#include "core/video/keying.h"

#include <cmath>

#include "core/video/grade.h"
#include "core/video/params.h"

namespace fotarium::core::video {

namespace {

constexpr double at_default = 1e-7;

bool at_its_default(std::string_view name, double value) {
  const ParamDescriptor* descriptor = param_descriptor(name);
  return descriptor != nullptr && std::abs(value - descriptor->default_value) <= at_default;
}

}  // namespace

void toggle_param_key(ParamMap& params, std::string_view name, double time) {
  auto own = params.find(name);
  bool had_key = own != params.end() && keyframe_track_has_key_at(own->second, time);
  for (std::string_view member : param_group_names(name)) {
    auto [it, inserted] = params.try_emplace(std::string(member), Keyframed{param_default(member), {}});
    if (had_key) {
      keyframe_track_remove_key(it->second, time);
    } else {
      keyframe_track_ensure_key(it->second, time);
    }
  }
}

std::string grade_track_name(std::string_view adjustment) { return "grade." + std::string(adjustment); }

void toggle_grade_key(std::optional<Json>& grade, ParamMap& params, std::string_view adjustment, double time,
                      double static_value) {
  std::string name = grade_track_name(adjustment);
  auto it = params.find(name);
  if (it != params.end()) {
    Keyframed& track = it->second;
    if (!keyframe_track_has_key_at(track, time)) {
      keyframe_track_ensure_key(track, time);
      return;
    }
    std::optional<Keyframe> removed = keyframe_track_remove_key(track, time);
    if (!track.keys.empty()) return;
    params.erase(it);
    grade = grade_set_adjustment(grade, adjustment, removed->value);
    return;
  }
  Keyframed track{static_value, {}};
  keyframe_track_ensure_key(track, time);
  params.emplace(std::move(name), std::move(track));
  const GradeParam* param = grade_param_spec(adjustment);
  grade = grade_set_adjustment(grade, adjustment, param != nullptr ? param->neutral : 0.0);
}

std::function<std::optional<double>(std::string_view)> keyed_param_lookup(const ParamMap& params, double time) {
  return [&params, time](std::string_view name) -> std::optional<double> {
    auto it = params.find(name);
    if (it == params.end()) return std::nullopt;
    const Keyframed& track = it->second;
    if (track.keys.empty() && at_its_default(name, track.constant)) return std::nullopt;
    return keyframed_value(track, time);
  };
}

std::function<std::pair<bool, double>(std::string_view)> static_value_lookup(const ValueMap& values) {
  return [&values](std::string_view name) -> std::pair<bool, double> {
    auto it = values.find(name);
    if (it == values.end()) return {false, 0.0};
    return {!at_its_default(name, it->second), it->second};
  };
}

}  // namespace fotarium::core::video
