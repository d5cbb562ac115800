#include "core/video/keyframes.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "core/video/json_forms.h"
#include "core/video/params.h"

namespace fotarium::core::video {

namespace {

constexpr std::array<std::string_view, 9> interpolation_names = {
    "linear", "smooth", "hold", "easeIn", "easeOut", "easeInOut", "overshoot", "bounce", "custom"};

// Two times this close name the same key.
constexpr double same_key = 0.008;
// Keys closer than this are one step: the later value applies between them.
constexpr double one_step = 1e-6;
constexpr double at_default = 1e-7;

void sort_keys(std::vector<Keyframe>& keys) {
  std::ranges::stable_sort(keys, [](const Keyframe& a, const Keyframe& b) {
    return std::strong_order(a.time, b.time) < 0;
  });
}

// The easing a key added at `time` takes: that of the last key before it.
Interpolation easing_before(const std::vector<Keyframe>& keys, double time) {
  Interpolation easing = Interpolation::Smooth;
  for (const Keyframe& key : keys) {
    if (key.time < time) easing = key.interpolation;
  }
  return easing;
}

std::vector<Keyframe>::iterator key_near(std::vector<Keyframe>& keys, double time) {
  return std::ranges::find_if(keys, [&](const Keyframe& key) { return std::abs(key.time - time) <= same_key; });
}

double bezier(double s, double p1, double p2) {
  double r = 1 - s;
  return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

double bounce_out(double x) {
  constexpr double n = 7.5625;
  if (x < 1 / 2.75) return n * x * x;
  if (x < 2 / 2.75) {
    x -= 1.5 / 2.75;
    return n * x * x + 0.75;
  }
  if (x < 2.5 / 2.75) {
    x -= 2.25 / 2.75;
    return n * x * x + 0.9375;
  }
  x -= 2.625 / 2.75;
  return n * x * x + 0.984375;
}

double smoothstep(double x) { return (3 - 2 * x) * x * x; }
double cube(double x) { return x * x * x; }

}  // namespace

std::string_view interpolation_name(Interpolation interpolation) {
  return interpolation_names[static_cast<std::size_t>(interpolation)];
}

Interpolation easing_from_name(std::string_view name) {
  for (std::size_t i = 0; i < interpolation_names.size(); ++i) {
    if (interpolation_names[i] == name) return static_cast<Interpolation>(i);
  }
  return Interpolation::Smooth;
}

double ease_progress(Interpolation kind, double x, const std::optional<EaseCurve>& curve) {
  if (!std::isnan(x)) x = std::clamp(x, 0.0, 1.0);
  switch (kind) {
    case Interpolation::Linear: return x;
    case Interpolation::Smooth: return smoothstep(x);
    case Interpolation::Hold: return 0;
    case Interpolation::EaseIn: return x * x * x;
    case Interpolation::EaseOut: return 1 - cube(1 - x);
    case Interpolation::EaseInOut: return x < 0.5 ? 4 * x * x * x : 1 - cube(2 - 2 * x) / 2;
    case Interpolation::Overshoot: {
      double u = x - 1;
      return 1 + 2.70158 * u * u * u + 1.70158 * u * u;
    }
    case Interpolation::Bounce: return bounce_out(x);
    case Interpolation::Custom: {
      if (!curve) return smoothstep(x);
      double x1 = std::clamp((*curve)[0], 0.0, 1.0);
      double x2 = std::clamp((*curve)[2], 0.0, 1.0);
      double lo = 0;
      double hi = 1;
      double s = 0.5;
      for (int step = 0; step < 30; ++step) {
        s = (lo + hi) / 2;
        if (x > bezier(s, x1, x2)) {
          lo = s;
        } else {
          hi = s;
        }
      }
      return bezier(s, (*curve)[1], (*curve)[3]);
    }
  }
  return x;
}

double keyframed_value(const Keyframed& track, double time) {
  const std::vector<Keyframe>& keys = track.keys;
  if (keys.empty()) return track.constant;
  if (time <= keys.front().time) return keys.front().value;
  if (keys.size() == 1 || time >= keys.back().time) return keys.back().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Keyframe& next = keys[i];
    if (!(next.time > time)) continue;
    const Keyframe& previous = keys[i - 1];
    double span = next.time - previous.time;
    if (span <= one_step) return next.value;
    if (previous.interpolation == Interpolation::Hold) return previous.value;
    double eased = ease_progress(previous.interpolation, (time - previous.time) / span, previous.curve);
    return previous.value + eased * (next.value - previous.value);
  }
  return keys.back().value;
}

double keyframed_value_at(const ParamMap& params, std::string_view name, double time) {
  auto it = params.find(name);
  if (it == params.end()) return param_default(name);
  return keyframed_value(it->second, time);
}

Json keyframed_to_json(const Keyframed& track) {
  if (track.keys.empty()) return json_number(track.constant);
  JsonArray keys;
  keys.reserve(track.keys.size());
  for (const Keyframe& key : track.keys) {
    JsonObject object;
    object.emplace("t", json_number(key.time));
    object.emplace("v", json_number(key.value));
    if (key.interpolation != Interpolation::Smooth) object.emplace("i", interpolation_name(key.interpolation));
    if (key.interpolation == Interpolation::Custom && key.curve) {
      JsonArray curve;
      for (double number : *key.curve) curve.push_back(json_number(number));
      object.emplace("c", std::move(curve));
    }
    keys.emplace_back(std::move(object));
  }
  JsonObject object;
  object.emplace("keys", std::move(keys));
  return Json(std::move(object));
}

std::optional<Keyframe> keyframe_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  std::optional<double> time = json_finite(value.find("t"));
  std::optional<double> number = json_finite(value.find("v"));
  if (!time || !number) return std::nullopt;
  Keyframe key{*time, *number, Interpolation::Smooth, std::nullopt};
  if (const Json* name = value.find("i"); name != nullptr && name->is_string()) {
    key.interpolation = easing_from_name(name->as_string());
  }
  if (const Json* curve = value.find("c"); curve != nullptr && curve->is_array() && curve->as_array().size() == 4) {
    EaseCurve points{};
    bool all_finite = true;
    for (std::size_t i = 0; i < 4; ++i) {
      std::optional<double> point = json_finite(&curve->as_array()[i]);
      if (!point) {
        all_finite = false;
        break;
      }
      points[i] = *point;
    }
    if (all_finite) key.curve = points;
  }
  return key;
}

std::optional<Keyframed> keyframed_from_json(const Json& value) {
  if (value.is_number()) return Keyframed{value.as_double(), {}};
  if (!value.is_object()) return std::nullopt;
  const Json* keys = value.find("keys");
  if (keys == nullptr || !keys->is_array()) return std::nullopt;
  Keyframed track;
  for (const Json& element : keys->as_array()) {
    if (std::optional<Keyframe> key = keyframe_from_json(element)) track.keys.push_back(std::move(*key));
  }
  if (track.keys.empty()) return std::nullopt;
  sort_keys(track.keys);
  track.constant = track.keys.front().value;
  return track;
}

ParamMap params_from_json(const Json* value) {
  ParamMap params;
  if (value == nullptr || !value->is_object()) return params;
  for (const auto& [name, member] : value->as_object()) {
    if (std::optional<Keyframed> track = keyframed_from_json(member)) {
      params.emplace_hint(params.end(), name, std::move(*track));
    }
  }
  return params;
}

ParamMap keyframe_tracks_list(const ParamMap& params) {
  ParamMap kept;
  for (const auto& [name, track] : params) {
    if (track.keys.empty()) {
      const ParamDescriptor* descriptor = param_descriptor(name);
      if (descriptor != nullptr && std::abs(track.constant - descriptor->default_value) <= at_default) continue;
    }
    kept.emplace_hint(kept.end(), name, track);
  }
  return kept;
}

Json params_to_json(const ParamMap& tracks) {
  JsonObject object;
  for (const auto& [name, track] : tracks) object.emplace_hint(object.end(), name, keyframed_to_json(track));
  return Json(std::move(object));
}

void keyframe_track_set_key(Keyframed& track, double time, double value) {
  if (track.keys.empty()) {
    track.constant = value;
    return;
  }
  if (auto near = key_near(track.keys, time); near != track.keys.end()) {
    near->value = value;
    return;
  }
  track.keys.push_back({time, value, easing_before(track.keys, time), std::nullopt});
  sort_keys(track.keys);
}

void keyframe_track_ensure_key(Keyframed& track, double time) {
  if (key_near(track.keys, time) != track.keys.end()) return;
  double value = keyframed_value(track, time);
  track.keys.push_back({time, value, easing_before(track.keys, time), std::nullopt});
  sort_keys(track.keys);
}

std::optional<Keyframe> keyframe_track_remove_key(Keyframed& track, double time) {
  auto near = key_near(track.keys, time);
  if (near == track.keys.end()) return std::nullopt;
  Keyframe removed = *near;
  track.keys.erase(near);
  if (track.keys.empty()) track.constant = removed.value;
  return removed;
}

bool keyframe_track_has_key_at(const Keyframed& track, double time) {
  return std::ranges::any_of(track.keys, [&](const Keyframe& key) { return std::abs(key.time - time) <= same_key; });
}

}  // namespace fotarium::core::video
