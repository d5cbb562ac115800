// Identifiers of the records of the video document: random version-4 UUIDs in their
// 36-character text form, lower-case, grouped 8-4-4-4-12. They are only ever compared
// byte for byte, never parsed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fotarium::core::video {

// A fresh identifier. Each of its two 64-bit halves is the SipHash-1-3 digest of a
// process-wide counter and the time in nanoseconds, under a key drawn once per thread
// from the system's secure random source and moved on after every draw.
std::string new_uuid();

}  // namespace fotarium::core::video
