// SipHash-1-3: one compression round per 8-byte block and three finalisation rounds,
// with a 128-bit key given as two 64-bit halves. Stable identities of values (edit
// recipes) are made with the key of zeros, which is no secret; identifiers draw theirs
// from the secure random source (core/video/uuid.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace fotarium::core {

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace fotarium::core
