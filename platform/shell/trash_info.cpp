#include "platform/shell/trash_info.h"

#include <fmt/format.h>

#include "core/text/percent_encoding.h"

namespace fotarium::platform::shell {

std::string trash_info_text(std::string_view path, std::time_t deleted_at) {
  std::tm local{};
  ::localtime_r(&deleted_at, &local);
  return fmt::format("[Trash Info]\nPath={}\nDeletionDate={:04}-{:02}-{:02}T{:02}:{:02}:{:02}\n",
                     core::percent_encode_path(path), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace fotarium::platform::shell
