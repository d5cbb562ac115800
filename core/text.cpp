#include "core/text.h"

#include <charconv>

namespace fotarium::core {

std::string format_integer_grouped(std::int64_t value) {
  // The magnitude as unsigned, so that the most negative value works too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::size_t count = static_cast<std::size_t>(end - digits);
  std::string out;
  if (value < 0) out += '-';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace fotarium::core
