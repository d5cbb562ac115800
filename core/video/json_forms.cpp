#include "core/video/json_forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fotarium::core::video {

namespace {

std::optional<JsonRef> ref_of(const Json* value) {
  return value != nullptr ? std::optional<JsonRef>(*value) : std::nullopt;
}

}  // namespace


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
  return json_written_by([&](JsonWriter& writer) { write_speed_points(writer, points); });
}

void write_speed_points(JsonWriter& writer, const std::vector<SpeedPoint>& points) {
  writer.begin_array();
  for (const SpeedPoint& point : points) {
    JsonObjectOut object(writer);
    write_json_number(object["at"], point.at);
    write_json_number(object["speed"], point.speed);
  }
  writer.end_array();
}

std::optional<std::vector<SpeedPoint>> speed_curve_from_json(const std::optional<JsonRef>& value) {
  return read_json_list_whole(value, [](JsonRef element) -> std::optional<SpeedPoint> {
    std::optional<double> at = ref_double(element.find("at"));
    std::optional<double> speed = ref_double(element.find("speed"));
    if (!element.is_object() || !at || !speed) return std::nullopt;
    return SpeedPoint{*at, *speed};
  });
}

std::optional<std::vector<SpeedPoint>> speed_curve_from_json(const Json* value) {
  return speed_curve_from_json(value != nullptr ? std::optional<JsonRef>(*value) : std::nullopt);
}

void write_json_number(JsonWriter& writer, double value) {
  if (!std::isfinite(value)) {
    writer.null();
  } else if (std::abs(value) < 9e15 && std::trunc(value) == value) {
    auto whole = static_cast<std::int64_t>(value);
    if (whole < 0) {
      writer.integer(whole);
    } else {
      writer.uint(static_cast<std::uint64_t>(whole));
    }
  } else {
    writer.f64(value);
  }
}

JsonObjectOut::JsonObjectOut(JsonWriter& writer, const JsonObject& kept)
    : writer_(writer), next_kept_(kept.begin()), end_kept_(kept.end()) {
  writer_.begin_object();
}

JsonObjectOut::JsonObjectOut(JsonWriter& writer) : writer_(writer) { writer_.begin_object(); }

JsonObjectOut::~JsonObjectOut() {
  for (; next_kept_ != end_kept_; ++next_kept_) {
    writer_.key(next_kept_->first);
    writer_.value(next_kept_->second);
  }
  writer_.end_object();
}

JsonWriter& JsonObjectOut::operator[](std::string_view key) {
  for (; next_kept_ != end_kept_ && next_kept_->first < key; ++next_kept_) {
    writer_.key(next_kept_->first);
    writer_.value(next_kept_->second);
  }
  if (next_kept_ != end_kept_ && next_kept_->first == key) ++next_kept_;
  writer_.key(key);
  return writer_;
}

void write_kept_part(JsonObjectOut& object, std::string_view key, const std::optional<Json>& part) {
  if (json_is_meaningful(part)) object[key].value(*part);
}

Json json_from_written_text(std::string_view text) {
  std::expected<Json, std::string> json = parse_json(text);
  return json ? std::move(*json) : Json(nullptr);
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
  return ref_kept(ref_of(json_member(object, key)));
}

const Json* json_member(const JsonObject& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

std::optional<std::string> json_text(const Json* value) { return ref_text(ref_of(value)); }
std::optional<double> json_double(const Json* value) { return ref_double(ref_of(value)); }
std::optional<double> json_finite(const Json* value) { return ref_finite(ref_of(value)); }
std::optional<std::int64_t> json_int64(const Json* value) { return ref_int64(ref_of(value)); }
std::optional<bool> json_bool(const Json* value) { return ref_bool(ref_of(value)); }
bool json_is_true(const Json* value) { return ref_is_true(ref_of(value)); }

}  // namespace fotarium::core::video
