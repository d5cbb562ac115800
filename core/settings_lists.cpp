#include "core/settings_lists.h"

namespace fotarium::core {

std::optional<std::vector<std::string>> settings_string_list(const Settings& settings, std::string_view key) {
  auto entry = settings.extra.find(key);
  if (entry == settings.extra.end() || !entry->second.is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const Json& value : entry->second.as_array()) {
    if (!value.is_string()) return std::nullopt;
    list.push_back(value.as_string());
  }
  return list;
}

void set_settings_string_list(Settings& settings, std::string_view key, const std::vector<std::string>& list) {
  JsonArray array;
  array.reserve(list.size());
  for (const std::string& text : list) array.emplace_back(text);
  settings.extra.insert_or_assign(std::string(key), Json(std::move(array)));
}

}  // namespace fotarium::core
