// Texts of a failed system or library call, as the shell layer and its callers put them in
// front of the user. A failure is a failure code (platform/failure_code.h: a system error
// number n reads 0x8007nnnn) and, where the library that failed describes its failures
// itself (a GError's message), that description.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/failure_code.h"

namespace fotarium::platform::shell {

// The library's own description when it gave one, else the system's message for a code
// made from a system error number (strerror), else empty; trailing white space removed.
std::string system_error_text(FailureCode code, std::string_view description = {});

// The text, a blank and the code in parentheses as "0x" and eight upper-case hexadecimal
// digits ("Permission denied (0x8007000D)"); only the code when there is no text.
std::string system_error_display(FailureCode code, std::string_view description = {});

// What an operation that threw reads as: "Cannot allocate memory (0x8007000C)" when memory
// ran out, else the exception's own text with the library failure code.
std::string exception_display(const std::exception& failure);

// The system's message for an error number, a blank and "(os error N)" ("No such file or
// directory (os error 2)").
std::string os_error_text(int error_number);

// The text as it stands inside a sentence of ours: white space removed at both ends and
// then every trailing full stop, so that the sentence closes the parenthesis and ends with
// its own full stop.
std::string error_reason(FailureCode code, std::string_view description = {});

// The reason as above, or the code ("0x8007000D") when nothing is left of it, so that a
// sentence never shows empty parentheses.
std::string error_reason_or_code(FailureCode code, std::string_view description = {});

}  // namespace fotarium::platform::shell
