// The system's own message for an error number, as the shell layer's sentences quote it.
#pragma once

#include <string>
#include <string_view>

namespace fotarium::platform::shell {

// The C library's message for the error number ("Permission denied"), with trailing
// white space removed; empty when the library has none. Safe on any thread.
std::string errno_message(int error_number);

// The message in the form a sentence puts between parentheses: white space removed at
// both ends and every trailing full stop removed. When the system has no message, the
// number's code stands instead ("0x8007" and the number in four hexadecimal digits), so
// that a sentence never shows empty parentheses.
std::string errno_reason(int error_number);

// The reason of a message already at hand, for the code of the error it describes:
// trimmed as above, or the code when nothing is left.
std::string reason_or_code(std::string_view message, int error_number);

}  // namespace fotarium::platform::shell
