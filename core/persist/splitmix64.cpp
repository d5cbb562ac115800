#include "core/persist/splitmix64.h"

#include <fmt/format.h>

namespace fotarium::core {

std::string splitmix64_hex_pair(std::uint64_t seed) {
  return fmt::format("{:016x}{:016x}", splitmix64_output(seed, 1), splitmix64_output(seed, 2));
}

}  // namespace fotarium::core
