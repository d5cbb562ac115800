#include "core/conversions.h"

#include "core/persist/atomic_write.h"

namespace fotarium::core {

Profile new_conversion_profile(std::string_view name) {
  Profile profile;
  profile.id = random_hex_id();
  profile.name = std::string(name);
  return profile;
}

}  // namespace fotarium::core
