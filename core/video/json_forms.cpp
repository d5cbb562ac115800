#include "core/video/json_forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fotarium::core::video {

Json json_number(double value) {
  if (!std::isfinite(value)) return Json(nullptr);
  if (std::abs(value) < 9e15 && std::trunc(value) == value) {
    auto whole = static_cast<std::int64_t>(value);
    return whole < 0 ? Json::signed_integer(whole) : Json(static_cast<std::uint64_t>(whole));
  }
  return Json(value);
}

bool json_is_meaningful(const Json* value) {
  if (value == nullptr) return false;
  switch (value->type()) {
    case JsonType::Null: return false;
    case JsonType::Array: return !value->as_array().empty();
    case JsonType::Object: return !value->as_object().empty();
    default: return true;
  }
}

std::string json_compact_text(const Json& value) { return json_to_compact_text(value); }

Json speed_points_to_json(const std::vector<SpeedPoint>& points) {
  JsonArray array;
  array.reserve(points.size());
  for (const SpeedPoint& point : points) {
    JsonObject object;
    object.emplace("at", json_number(point.at));
    object.emplace("speed", json_number(point.speed));
    array.emplace_back(std::move(object));
  }
  return Json(std::move(array));
}

std::optional<std::vector<SpeedPoint>> speed_curve_from_json(const Json* value) {
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<SpeedPoint> points;
  points.reserve(value->as_array().size());
  for (const Json& element : value->as_array()) {
    if (!element.is_object()) return std::nullopt;
    std::optional<double> at = json_double(element.find("at"));
    std::optional<double> speed = json_double(element.find("speed"));
    if (!at || !speed) return std::nullopt;
    points.push_back({*at, *speed});
  }
  return points;
}

JsonObject json_extra_keys(const JsonObject& object, std::initializer_list<std::string_view> known) {
  JsonObject extra;
  for (const auto& [key, value] : object) {
    if (std::ranges::find(known, std::string_view(key)) != known.end()) continue;
    extra.emplace_hint(extra.end(), key, value);
  }
  return extra;
}

void json_put_kept(JsonObject& out, const JsonObject& kept) {
  for (const auto& [key, value] : kept) out.emplace(key, value);
}

std::optional<Json> json_get_value(const JsonObject& object, std::string_view key) {
  const Json* value = json_member(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  return *value;
}

const Json* json_member(const JsonObject& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

std::optional<std::string> json_text(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->as_string();
}

std::optional<double> json_double(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->as_double();
}

std::optional<double> json_finite(const Json* value) {
  std::optional<double> number = json_double(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<std::int64_t> json_int64(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_int()) return value->as_int();
  if (value->is_uint() && value->as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(value->as_uint());
  }
  return std::nullopt;
}

std::optional<bool> json_bool(const Json* value) {
  if (value == nullptr || !value->is_bool()) return std::nullopt;
  return value->as_bool();
}

bool json_is_true(const Json* value) { return value != nullptr && value->is_bool() && value->as_bool(); }

}  // namespace fotarium::core::video
