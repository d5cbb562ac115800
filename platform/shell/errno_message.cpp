#include "platform/shell/errno_message.h"

#include <string.h>

#include <string_view>

#include <fmt/format.h>

#include "core/unicode.h"
#include "platform/failure_code.h"

namespace fotarium::platform::shell {

std::string errno_message(int error_number) {
  char buffer[256];
  // The GNU strerror_r: the message may be a static text rather than the buffer.
  const char* message = ::strerror_r(error_number, buffer, sizeof buffer);
  if (message == nullptr) return {};
  return std::string(core::trim_white_space_end(message));
}

std::string reason_or_code(std::string_view message, int error_number) {
  std::string_view reason = core::trim_white_space(message);
  while (reason.ends_with('.')) reason.remove_suffix(1);
  if (reason.empty()) return fmt::format("0x{:08X}", failure_code_from_errno(error_number));
  return std::string(reason);
}

std::string errno_reason(int error_number) { return reason_or_code(errno_message(error_number), error_number); }

}  // namespace fotarium::platform::shell
