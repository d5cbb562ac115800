#include "core/video/json_ref.h"

#include <cmath>
#include <limits>

namespace fotarium::core::video {

namespace {

template <typename Tree, typename View>
auto either(const std::variant<const Json*, JsonView>& value, Tree tree, View view) {
  if (const Json* const* node = std::get_if<const Json*>(&value)) return tree(**node);
  return view(std::get<JsonView>(value));
}

}  // namespace

JsonType JsonRef::type() const {
  return either(value_, [](const Json& v) { return v.type(); }, [](JsonView v) { return v.type(); });
}

bool JsonRef::as_bool() const {
  return either(value_, [](const Json& v) { return v.as_bool(); }, [](JsonView v) { return v.as_bool(); });
}

std::uint64_t JsonRef::as_uint() const {
  return either(value_, [](const Json& v) { return v.as_uint(); }, [](JsonView v) { return v.as_uint(); });
}

std::int64_t JsonRef::as_int() const {
  return either(value_, [](const Json& v) { return v.as_int(); }, [](JsonView v) { return v.as_int(); });
}

double JsonRef::as_double() const {
  return either(value_, [](const Json& v) { return v.as_double(); }, [](JsonView v) { return v.as_double(); });
}

std::string_view JsonRef::as_string() const {
  return either(value_, [](const Json& v) { return std::string_view(v.as_string()); },
                [](JsonView v) { return v.as_string(); });
}

std::size_t JsonRef::size() const {
  return either(
      value_,
      [](const Json& v) -> std::size_t {
        if (v.is_array()) return v.as_array().size();
        if (v.is_object()) return v.as_object().size();
        return 0;
      },
      [](JsonView v) -> std::size_t { return v.is_array() || v.is_object() ? v.size() : 0; });
}

std::optional<JsonRef> JsonRef::find(std::string_view key) const {
  return either(
      value_,
      [&](const Json& v) -> std::optional<JsonRef> {
        const Json* member = v.find(key);
        if (member == nullptr) return std::nullopt;
        return JsonRef(*member);
      },
      [&](JsonView v) -> std::optional<JsonRef> {
        if (!v.is_object()) return std::nullopt;
        std::optional<JsonView> member = v.find(key);
        if (!member) return std::nullopt;
        return JsonRef(*member);
      });
}

Json JsonRef::to_json() const {
  return either(value_, [](const Json& v) { return v; }, [](JsonView v) { return v.to_json(); });
}

std::optional<std::string> ref_text(const std::optional<JsonRef>& value) {
  if (!value || !value->is_string()) return std::nullopt;
  return std::string(value->as_string());
}

std::optional<double> ref_double(const std::optional<JsonRef>& value) {
  if (!value || !value->is_number()) return std::nullopt;
  return value->as_double();
}

std::optional<double> ref_finite(const std::optional<JsonRef>& value) {
  std::optional<double> number = ref_double(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<std::int64_t> ref_int64(const std::optional<JsonRef>& value) {
  if (!value) return std::nullopt;
  if (value->is_int()) return value->as_int();
  if (value->is_uint() && value->as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(value->as_uint());
  }
  return std::nullopt;
}

std::optional<bool> ref_bool(const std::optional<JsonRef>& value) {
  if (!value || !value->is_bool()) return std::nullopt;
  return value->as_bool();
}

bool ref_is_true(const std::optional<JsonRef>& value) { return value && value->is_bool() && value->as_bool(); }

std::optional<Json> ref_kept(const std::optional<JsonRef>& value) {
  if (!value || value->is_null()) return std::nullopt;
  return value->to_json();
}

}  // namespace fotarium::core::video
