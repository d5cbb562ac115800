// Lists of texts kept among the extra entries of the settings ("otherLocationsRecent").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace fotarium::core {

// The entry's texts in order; none when the key is missing or its value is not an array
// of strings (one other element spoils the whole list).
std::optional<std::vector<std::string>> settings_string_list(const Settings& settings, std::string_view key);
// Stores the texts as a JSON array of strings under the key, replacing any value.
void set_settings_string_list(Settings& settings, std::string_view key, const std::vector<std::string>& list);

}  // namespace fotarium::core
