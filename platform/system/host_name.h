// The name of this computer on the network.
#pragma once

#include <optional>
#include <string>

namespace fotarium::platform::system {

// The host name; none when the system gives none.
std::optional<std::string> host_name();

}  // namespace fotarium::platform::system
