#include "core/settings_keys.h"

namespace fotarium::core {

std::optional<bool> settings_flag(const Settings& settings, std::string_view key) {
  auto found = settings.extra.find(key);
  if (found == settings.extra.end() || !found->second.is_bool()) return std::nullopt;
  return found->second.as_bool();
}

std::optional<std::string> settings_text(const Settings& settings, std::string_view key) {
  auto found = settings.extra.find(key);
  if (found == settings.extra.end() || !found->second.is_string()) return std::nullopt;
  return found->second.as_string();
}

void set_settings_value(Settings& settings, std::string_view key, Json value) {
  settings.extra.insert_or_assign(std::string(key), std::move(value));
}

}  // namespace fotarium::core
