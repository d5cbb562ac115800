// The small settings kept as keys of their own beside the sections of settings.json (the
// record's extra entries): a key holding a value of another type than the reader expects
// reads as missing, and the next write replaces it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace fotarium::core {

// The key's flag; none when the key is missing or holds no flag.
std::optional<bool> settings_flag(const Settings& settings, std::string_view key);
// The key's text; none when the key is missing or holds no text.
std::optional<std::string> settings_text(const Settings& settings, std::string_view key);
// Stores the value under the key, replacing what was there.
void set_settings_value(Settings& settings, std::string_view key, Json value);

}  // namespace fotarium::core
