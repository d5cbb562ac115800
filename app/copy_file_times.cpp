#include "app/copy_file_times.h"

#include "platform/files/file_times.h"

namespace fotarium::app {

std::expected<void, std::string> copy_file_times(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination) {
  auto times = platform::files::file_times_ms(source);
  if (!times) return std::unexpected(std::move(times.error()));
  auto set = platform::files::set_file_times_ms(destination, times->modified, std::nullopt);
  if (!set) return std::unexpected(std::move(set.error()));
  return {};
}

}  // namespace fotarium::app
