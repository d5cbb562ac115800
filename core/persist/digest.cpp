#include "core/persist/digest.h"

#include <openssl/evp.h>

#include "core/persist/hex.h"

namespace fotarium::core {

std::string digest_hex(const std::array<std::uint8_t, 32>& digest) {
  std::string text;
  text.reserve(digest.size() * 2);
  for (std::uint8_t byte : digest) append_hex_byte(text, byte);
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  // SHA-256 on plain memory fails only when the library itself is broken.
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest_hex(digest);
}

}  // namespace fotarium::core
