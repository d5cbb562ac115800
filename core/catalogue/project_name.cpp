#include "core/catalogue/project_name.h"

#include "core/text/unicode.h"

namespace fotarium::core {

std::expected<std::string, std::string> validate_project_name(std::string_view name) {
  std::string_view trimmed = trim_white_space(name);
  bool has_control = false;
  for (char c : trimmed) {
    if (static_cast<unsigned char>(c) < 0x20) has_control = true;
  }
  if (trimmed.empty() || code_point_count(trimmed) > 120 || has_control) {
    return std::unexpected("Enter a name between 1 and 120 characters.");
  }
  return std::string(trimmed);
}

}  // namespace fotarium::core
