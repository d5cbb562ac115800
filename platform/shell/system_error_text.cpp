#include "platform/shell/system_error_text.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <fmt/format.h>

namespace fotarium::platform::shell {

namespace {

constexpr std::string_view kTrailingWhiteSpace = " \t\n\v\f\r";

std::string_view without_trailing(std::string_view text, std::string_view characters) {
  std::size_t end = text.find_last_not_of(characters);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Only codes made from a system error number have a system message on this platform.
std::string system_message(FailureCode code) {
  if ((code & 0xffff0000u) != 0x80070000u) return {};
  char buffer[256];
  // The GNU strerror_r: the text may be a static one rather than the buffer.
  return ::strerror_r(static_cast<int>(code & 0xffffu), buffer, sizeof buffer);
}

}  // namespace

std::string system_error_text(FailureCode code, std::string_view description) {
  std::string text = description.empty() ? system_message(code) : std::string(description);
  return std::string(without_trailing(text, kTrailingWhiteSpace));
}

std::string system_error_display(FailureCode code, std::string_view description) {
  std::string text = system_error_text(code, description);
  if (text.empty()) return fmt::format("0x{:08X}", code);
  return fmt::format("{} (0x{:08X})", text, code);
}

std::string exception_display(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return system_error_display(failure_code_from_errno(ENOMEM));
  return system_error_display(kLibraryFailureCode, failure.what());
}

std::string os_error_text(int error_number) {
  return fmt::format("{} (os error {})", system_error_text(failure_code_from_errno(error_number)), error_number);
}

std::string error_reason(FailureCode code, std::string_view description) {
  std::string text = system_error_text(code, description);
  std::size_t start = text.find_first_not_of(kTrailingWhiteSpace);
  std::string_view trimmed = start == std::string::npos ? std::string_view() : std::string_view(text).substr(start);
  return std::string(without_trailing(trimmed, "."));
}

std::string error_reason_or_code(FailureCode code, std::string_view description) {
  std::string reason = error_reason(code, description);
  return reason.empty() ? fmt::format("0x{:08X}", code) : reason;
}

}  // namespace fotarium::platform::shell
