// The online service's site as menus, filters and reports name it.
#pragma once

#include <string_view>

namespace fotarium::core {

inline constexpr std::string_view service_site_name = "velporas.com";

}  // namespace fotarium::core
