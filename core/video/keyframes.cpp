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

void write_keyframed(JsonWriter& writer, const Keyframed& track) {
  if (track.keys.empty()) {
    write_json_number(writer, track.constant);
    return;
  }
  JsonObjectOut object(writer);
  JsonWriter& keys = object["keys"];
  keys.begin_array();
  for (const Keyframe& key : track.keys) {
    JsonObjectOut out(writer);
    if (key.interpolation == Interpolation::Custom && key.curve) {
      JsonWriter& curve = out["c"];
      curve.begin_array();
      for (double number : *key.curve) write_json_number(curve, number);
      curve.end_array();
    }
    if (key.interpolation != Interpolation::Smooth) out["i"].string(interpolation_name(key.interpolation));
    write_json_number(out["t"], key.time);
    write_json_number(out["v"], key.value);
  }
  keys.end_array();
}

Json keyframed_to_json(const Keyframed& track) {
  return json_written_by([&](JsonWriter& writer) { write_keyframed(writer, track); });
}

std::optional<Keyframe> keyframe_from_json(JsonRef value) {
  if (!value.is_object()) return std::nullopt;
  std::optional<double> time = ref_finite(value.find("t"));
  std::optional<double> number = ref_finite(value.find("v"));
  if (!time || !number) return std::nullopt;
  Keyframe key{*time, *number, Interpolation::Smooth, std::nullopt};
  if (std::optional<std::string> name = ref_text(value.find("i"))) key.interpolation = easing_from_name(*name);
  if (std::optional<JsonRef> curve = value.find("c"); curve && curve->is_array() && curve->size() == 4) {
    EaseCurve points{};
    std::size_t index = 0;
    bool all_finite = true;
    curve->each_element([&](JsonRef element) {
      std::optional<double> point = ref_finite(element);
      if (point) {
        points[index] = *point;
      } else {
        all_finite = false;
      }
      ++index;
    });
    if (all_finite) key.curve = points;
  }
  return key;
}

std::optional<Keyframed> keyframed_from_json(JsonRef value) {
  if (value.is_number()) return Keyframed{value.as_double(), {}};
  std::optional<JsonRef> keys = value.find("keys");
  if (!value.is_object() || !keys || !keys->is_array()) return std::nullopt;
  Keyframed track;
  keys->each_element([&](JsonRef element) {
    if (std::optional<Keyframe> key = keyframe_from_json(element)) track.keys.push_back(std::move(*key));
  });
  if (track.keys.empty()) return std::nullopt;
  sort_keys(track.keys);
  track.constant = track.keys.front().value;
  return track;
}

ParamMap params_from_json(const std::optional<JsonRef>& value) {
  ParamMap params;
  if (!value || !value->is_object()) return params;
  value->each_member([&](std::string_view name, JsonRef member) {
    if (std::optional<Keyframed> track = keyframed_from_json(member)) {
      params.insert_or_assign(std::string(name), std::move(*track));
    } else {
      params.erase(std::string(name));
    }
  });
  return params;
}

ParamMap params_from_json(const Json* value) {
  return params_from_json(value != nullptr ? std::optional<JsonRef>(*value) : std::nullopt);
}

namespace {

bool worth_writing(std::string_view name, const Keyframed& track) {
  if (!track.keys.empty()) return true;
  const ParamDescriptor* descriptor = param_descriptor(name);
  return descriptor == nullptr || std::abs(track.constant - descriptor->default_value) > at_default;
}

}  // namespace

ParamMap keyframe_tracks_list(const ParamMap& params) {
  ParamMap kept;
  for (const auto& [name, track] : params) {
    if (worth_writing(name, track)) kept.emplace_hint(kept.end(), name, track);
  }
  return kept;
}

bool keyframe_tracks_to_write(const ParamMap& params) {
  return std::ranges::any_of(params, [](const auto& entry) { return worth_writing(entry.first, entry.second); });
}

void write_params(JsonWriter& writer, const ParamMap& params) {
  JsonObjectOut object(writer);
  for (const auto& [name, track] : params) {
    if (worth_writing(name, track)) write_keyframed(object[name], track);
  }
}

Json params_to_json(const ParamMap& params) {
  return json_written_by([&](JsonWriter& writer) { write_params(writer, params); });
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
