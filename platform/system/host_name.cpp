#include "platform/system/host_name.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace fotarium::platform::system {

std::optional<std::string> host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name) != 0) return std::nullopt;
  name[HOST_NAME_MAX] = '\0';
  if (name[0] == '\0') return std::nullopt;
  return std::string(name, std::strlen(name));
}

}  // namespace fotarium::platform::system
