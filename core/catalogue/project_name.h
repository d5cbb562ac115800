// The check of a project's name as the user types it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace fotarium::core {

// The name trimmed of white space, or "Enter a name between 1 and 120 characters."
// when it is empty, longer than 120 characters or holds a control character below
// U+0020.
std::expected<std::string, std::string> validate_project_name(std::string_view name);

}  // namespace fotarium::core
