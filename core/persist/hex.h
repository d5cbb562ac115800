// Hexadecimal digits as the persisted formats, digests and links spell them.
#pragma once

#include <cstdint>
#include <string>

namespace fotarium::core {

// The value of one hexadecimal digit of either case; -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the byte as two lower-case hexadecimal digits, the high one first.
inline void append_hex_byte(std::string& out, std::uint8_t byte) {
  static constexpr char digits[] = "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

}  // namespace fotarium::core
