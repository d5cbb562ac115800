#include "app/automation/automation_enabled.h"

#include <cstdlib>
#include <string_view>

#include "core/persist/file_io.h"

namespace fotarium::app {

namespace {

// The process's own command line, from the kernel: its arguments separated by NULs.
bool command_line_has(std::string_view wanted) {
  auto text = core::read_file("/proc/self/cmdline");
  if (!text) return false;
  std::string_view rest = *text;
  // The program's own name is not an argument.
  std::size_t end = rest.find('\0');
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  while (!rest.empty()) {
    end = rest.find('\0');
    if (rest.substr(0, end) == wanted) return true;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return false;
}

}  // namespace

bool automation_enabled() {
  static const bool enabled = [] {
    const char* script = std::getenv("FOTARIUM_AUTOMATION");
    return (script != nullptr && *script != '\0') || command_line_has("--self-test");
  }();
  return enabled;
}

}  // namespace fotarium::app
