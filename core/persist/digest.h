// Digests as text: the SHA-256 of some bytes in lower-case hexadecimal, as file names
// and comparisons use it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fotarium::core {

// The 32 bytes as 64 lower-case hexadecimal digits, two per byte, in byte order.
std::string digest_hex(const std::array<std::uint8_t, 32>& digest);
// The SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace fotarium::core
