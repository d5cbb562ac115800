#include "core/persist/entry_lists.h"

namespace fotarium::core {
namespace {

const std::string* string_member(const Json& object, std::string_view key) {
  const Json* value = object.find(key);
  if (!value || !value->is_string()) return nullptr;
  return &value->as_string();
}

std::optional<HistoryUse> history_use_from(const Json& element) {
  if (!element.is_object()) return std::nullopt;
  // Some answers of the service name the kind of page under "type" instead.
  const std::string* kind = string_member(element, "kind");
  if (!kind) kind = string_member(element, "type");
  if (!kind) return std::nullopt;
  const std::string* id = string_member(element, "id");
  if (!id) return std::nullopt;

  HistoryUse use;
  use.kind = *kind;
  use.id = *id;
  if (const std::string* title = string_member(element, "title")) use.title = *title;
  if (const std::string* url = string_member(element, "url")) use.url = *url;
  return use;
}

}  // namespace

std::optional<HistoryUse> next_history_use(std::span<const Json>& remaining) {
  while (!remaining.empty()) {
    const Json& element = remaining.front();
    remaining = remaining.subspan(1);
    if (auto use = history_use_from(element)) return use;
  }
  return std::nullopt;
}

std::optional<Json> next_multicam_entry(std::span<const Json>& remaining) {
  while (!remaining.empty()) {
    const Json& element = remaining.front();
    remaining = remaining.subspan(1);
    if (element.is_object() && string_member(element, "id")) return element;
  }
  return std::nullopt;
}

std::vector<std::pair<double, double>> json_xy_points(const Json& array) {
  std::vector<std::pair<double, double>> points;
  if (!array.is_array()) return points;
  for (const Json& element : array.as_array()) {
    const Json* x = element.find("x");
    const Json* y = element.find("y");
    if (x == nullptr || y == nullptr || !x->is_number() || !y->is_number()) continue;
    points.emplace_back(x->as_double(), y->as_double());
  }
  return points;
}

}  // namespace fotarium::core
