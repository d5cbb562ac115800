// Numbers, counts and sizes as every screen shows them, and the typed numbers read back.
#pragma once

#include <cstdint>
#include <string>

namespace fotarium::core {

// Decimal digits with "," every three digits: 1234567 gives 1,234,567; -1234 gives -1,234.
std::string format_integer_grouped(std::int64_t value);

}  // namespace fotarium::core
