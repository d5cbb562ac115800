#include "core/automation_mode.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace fotarium::core {

namespace {

// The process's arguments after its name, as the kernel keeps them: NUL-terminated, in order.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace

bool automation_mode(const char* variable, std::span<const std::string> arguments) {
  return (variable && *variable) || std::find(arguments.begin(), arguments.end(), "--self-test") != arguments.end();
}

bool automation_enabled() {
  static const bool enabled = automation_mode(std::getenv("FOTARIUM_AUTOMATION"), own_arguments());
  return enabled;
}

}  // namespace fotarium::core
