#include "core/persist/json_fields.h"

#include <cmath>

namespace fotarium::core {

const std::string* json_string_member(const Json& object, std::string_view key) {
  const Json* member = object.find(key);
  return member && member->is_string() ? &member->as_string() : nullptr;
}

std::optional<std::vector<std::string>> json_string_list(JsonView value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(value.size());
  for (JsonView element : value.elements()) {
    if (!element.is_string()) return std::nullopt;
    list.emplace_back(element.as_string());
  }
  return list;
}

void write_json_string_list(JsonWriter& writer, const std::vector<std::string>& list) {
  writer.begin_array();
  for (const std::string& text : list) writer.string(text);
  writer.end_array();
}

void write_json_time(JsonWriter& writer, double ms) { writer.f64(std::isfinite(ms) ? ms : 0.0); }

}  // namespace fotarium::core
