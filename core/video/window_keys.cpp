#include "core/video/window_keys.h"

#include <algorithm>
#include <cmath>

#include "core/video/grade.h"

namespace fotarium::core::video {

namespace {

constexpr std::string_view track_prefix = "win.";
constexpr std::string_view mask_prefix = "mask.";

// The order in which an edit at the playhead is folded into keys.
constexpr std::array<std::string_view, 9> fold_order = {"x",      "y",       "width",   "height", "rotation",
                                                         "softIn", "softOut", "feather", "round"};

bool is_window_track(std::string_view name) { return name.starts_with(track_prefix); }

GradeWindow* window_by_id(std::vector<GradeWindow>& windows, std::string_view id) {
  auto found = std::ranges::find(windows, id, &GradeWindow::id);
  return found == windows.end() ? nullptr : &*found;
}

double value_or_default(const GradeWindow& window, const std::string& key) {
  auto found = window.values.find(key);
  if (found != window.values.end()) return found->second;
  const MaskParam* row = mask_param_spec(key);
  return row != nullptr ? row->default_value : 0.0;
}

Json with_windows(const Json& recipe, const std::vector<GradeWindow>& windows) {
  Json copy = recipe;
  recipe_set_windows(copy, windows);
  return copy;
}

}  // namespace

std::string window_value_key(std::string_view window_id, std::string_view mask_key) {
  if (mask_key.starts_with(mask_prefix)) mask_key.remove_prefix(mask_prefix.size());
  return std::string(track_prefix) + std::string(window_id) + "." + std::string(mask_key);
}

std::optional<std::pair<std::string, std::string>> parse_window_value_key(std::string_view name) {
  if (!is_window_track(name)) return std::nullopt;
  std::string_view rest = name.substr(track_prefix.size());
  std::size_t dot = rest.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string key = std::string(mask_prefix) + std::string(rest.substr(dot + 1));
  if (mask_param_spec(key) == nullptr) return std::nullopt;
  return std::pair{std::string(rest.substr(0, dot)), std::move(key)};
}

std::vector<std::string> window_key_group(std::string_view name) {
  std::optional<std::pair<std::string, std::string>> parsed = parse_window_value_key(name);
  if (!parsed) return {};
  if (parsed->second == "mask.x" || parsed->second == "mask.y") {
    return {window_value_key(parsed->first, "mask.x"), window_value_key(parsed->first, "mask.y")};
  }
  return {std::string(name)};
}

bool window_is_keyed(const ParamMap& params, std::string_view window_id) {
  for (const auto& [name, track] : params) {
    if (track.keys.empty()) continue;
    std::optional<std::pair<std::string, std::string>> parsed = parse_window_value_key(name);
    if (parsed && parsed->first == window_id) return true;
  }
  return false;
}

Json windows_apply_keys_at(const Json& recipe, const ParamMap& params, double time) {
  if (std::ranges::none_of(params, [](const auto& entry) { return is_window_track(entry.first); })) return recipe;
  std::vector<GradeWindow> windows = recipe_windows(recipe);
  if (windows.empty()) return recipe;
  bool stored = false;
  for (const auto& [name, track] : params) {
    std::optional<std::pair<std::string, std::string>> parsed = parse_window_value_key(name);
    if (!parsed) continue;
    GradeWindow* window = window_by_id(windows, parsed->first);
    if (window == nullptr) continue;
    const MaskParam* row = mask_param_spec(parsed->second);
    window->values[parsed->second] = std::clamp(keyframed_value(track, time), row->min, row->max);
    stored = true;
  }
  if (!stored) return recipe;
  for (GradeWindow& window : windows) window.values = mask_values_changed(window.values);
  return with_windows(recipe, windows);
}

Json windows_fold_keys(const Json& edited, const Json& stored, ParamMap& params, double time) {
  std::vector<GradeWindow> windows = recipe_windows(edited);
  std::erase_if(params, [&](const auto& entry) {
    if (!is_window_track(entry.first)) return false;
    std::optional<std::pair<std::string, std::string>> parsed = parse_window_value_key(entry.first);
    return !parsed || window_by_id(windows, parsed->first) == nullptr;
  });
  if (windows.empty()) return edited;
  std::vector<GradeWindow> stored_windows = recipe_windows(stored);
  for (GradeWindow& window : windows) {
    const GradeWindow* before = window_by_id(stored_windows, window.id);
    for (std::string_view name : fold_order) {
      auto track = params.find(window_value_key(window.id, name));
      if (track == params.end() || track->second.keys.empty()) continue;
      std::string key = std::string(mask_prefix) + std::string(name);
      double value = value_or_default(window, key);
      if (std::abs(keyframed_value(track->second, time) - value) > 1e-6) {
        keyframe_track_set_key(track->second, time, value);
      }
      // A keyed value lives in its track: the recipe keeps what it stored before.
      std::optional<double> kept;
      if (before != nullptr) {
        if (auto found = before->values.find(key); found != before->values.end()) kept = found->second;
      }
      if (kept) {
        window.values[key] = *kept;
      } else {
        window.values.erase(key);
      }
    }
    window.values = mask_values_changed(window.values);
  }
  return with_windows(edited, windows);
}

Json windows_apply_keys(const Json& recipe, ParamMap& params) {
  std::vector<GradeWindow> windows = recipe_windows(recipe);
  bool set = false;
  for (auto track = params.begin(); track != params.end();) {
    if (!is_window_track(track->first)) {
      ++track;
      continue;
    }
    std::optional<std::pair<std::string, std::string>> parsed = parse_window_value_key(track->first);
    GradeWindow* window = parsed ? window_by_id(windows, parsed->first) : nullptr;
    if (window != nullptr && !track->second.keys.empty()) {
      ++track;
      continue;
    }
    if (window != nullptr) {
      window_set_mask_value(*window, parsed->second, track->second.constant);
      set = true;
    }
    track = params.erase(track);
  }
  return set ? with_windows(recipe, windows) : recipe;
}

void key_window_values(std::optional<Json>& grade, ParamMap& params, const GradeWindow& window,
                       const std::vector<std::pair<std::string, std::string>>& tracks, bool remove, double time,
                       const Json& recipe) {
  for (const auto& [name, key] : tracks) {
    auto existing = params.find(name);
    Keyframed track;
    if (existing != params.end()) {
      track = existing->second;
    } else {
      track.constant = value_or_default(window, key);
    }
    if (remove) {
      if (existing != params.end()) keyframe_track_remove_key(track, time);
    } else {
      keyframe_track_ensure_key(track, time);
    }
    params.insert_or_assign(name, std::move(track));
  }
  grade = grade_set(grade, windows_apply_keys(recipe, params));
}

WindowTrackingKeys window_tracking_keys(const std::vector<TrackedSample>& samples, double x0, double y0, double r0) {
  WindowTrackingKeys keys;
  if (samples.empty()) return keys;
  std::size_t n = samples.size();
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 3 == 0 || i + 1 == n) kept.push_back(i);
  }
  const TrackedSample& first = samples.front();
  double centre_x = first.left + first.width / 2;
  double centre_y = first.top + first.height / 2;
  for (std::size_t i : kept) {
    const TrackedSample& s = samples[i];
    keys.x.push_back({s.time, x0 + (s.left + s.width / 2) - centre_x, Interpolation::Linear, std::nullopt});
    keys.y.push_back({s.time, y0 + (s.top + s.height / 2) - centre_y, Interpolation::Linear, std::nullopt});
  }
  std::vector<double> smoothed(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t from = i >= 2 ? i - 2 : 0;
    std::size_t to = std::min(i + 2, n - 1);
    double sum = 0;
    for (std::size_t j = from; j <= to; ++j) sum += samples[j].angle;
    smoothed[i] = sum / static_cast<double>(to - from + 1);
  }
  bool turned = std::ranges::any_of(smoothed, [&](double angle) { return std::abs(angle - smoothed.front()) > 1; });
  if (turned) {
    std::vector<Keyframe> rotation;
    for (std::size_t i : kept) {
      rotation.push_back({samples[i].time, r0 + samples[i].angle - first.angle, Interpolation::Linear, std::nullopt});
    }
    keys.rotation = std::move(rotation);
  }
  return keys;
}

}  // namespace fotarium::core::video
