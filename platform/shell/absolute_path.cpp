#include "platform/shell/absolute_path.h"

#include <string>

namespace fotarium::platform::shell {

std::expected<std::filesystem::path, std::error_code> absolute_path(const std::filesystem::path& path) {
  if (path.empty()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return std::unexpected(error);
  std::string text = absolute.lexically_normal().native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return std::filesystem::path(std::move(text));
}

}  // namespace fotarium::platform::shell
