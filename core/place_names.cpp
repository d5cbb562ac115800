#include "core/place_names.h"

#include <fmt/format.h>

#include "core/persist/json.h"

namespace fotarium::core {

std::string place_key(double latitude, double longitude) { return fmt::format("{:.3f},{:.3f}", latitude, longitude); }

std::string place_names_file_text(const PlaceNameCache& cache) {
  if (cache.empty()) return "{}";
  std::string text = "{";
  bool first = true;
  for (const auto& [key, name] : cache) {
    text += first ? "\n  " : ",\n  ";
    first = false;
    append_json_string(text, key);
    text += ": ";
    append_json_string(text, name);
  }
  text += "\n}";
  return text;
}

std::optional<PlaceNameCache> parse_place_names_file(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  PlaceNameCache cache;
  for (const auto& [key, value] : parsed->as_object()) {
    if (!value.is_string()) return std::nullopt;
    cache.emplace(key, value.as_string());
  }
  return cache;
}

std::optional<std::string> place_name_from_answer(std::string_view body) {
  auto parsed = parse_json(body);
  if (!parsed) return std::nullopt;
  const Json* address = parsed->is_object() ? parsed->find("address") : nullptr;
  if (address == nullptr || !address->is_object()) return std::string();
  for (std::string_view member : {"village", "town", "city", "hamlet", "suburb", "municipality", "county"}) {
    const Json* value = address->find(member);
    if (value != nullptr && value->is_string()) return value->as_string();
  }
  return std::string();
}

}  // namespace fotarium::core
