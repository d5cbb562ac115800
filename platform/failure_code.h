// The 32-bit code that a layer's failure carries into a media error text, written there
// as "0x" and eight hexadecimal digits. The codes keep the shape the program's texts were
// made for: a system error number n reads 0x8007nnnn (a missing file, errno 2, reads
// 0x80070002), a library's failure without a system error number reads 0x80004005, and
// a failure that has no code of its own reads 0x00000000.
#pragma once

#include <cstdint>

namespace fotarium::platform {

using FailureCode = std::uint32_t;

inline constexpr FailureCode kNoFailureCode = 0x00000000u;
inline constexpr FailureCode kLibraryFailureCode = 0x80004005u;

// The code of a system error number (errno); only its low 16 bits fit the code.
constexpr FailureCode failure_code_from_errno(int error_number) {
  return 0x80070000u | (static_cast<FailureCode>(error_number) & 0xffffu);
}

}  // namespace fotarium::platform
