// How the imaging layer reports a failure: one 32-bit code in the form the media layer
// prints after its sentence. An errno value n reads 0x8007 followed by n in four hex
// digits (ENOENT is 0x80070002); a library's failure that carries no errno reads
// 0x80004005.
#pragma once

#include <cstdint>

namespace fotarium::platform::imaging {

inline constexpr std::uint32_t library_failure_code = 0x80004005u;

struct Failure {
  std::uint32_t code = library_failure_code;
  friend bool operator==(const Failure&, const Failure&) = default;
};

// The failure of a system call that set `error_number`.
constexpr Failure errno_failure(int error_number) {
  return Failure{0x80070000u | (static_cast<std::uint32_t>(error_number) & 0xFFFFu)};
}

// A library said no without an errno of its own.
constexpr Failure library_failure() { return Failure{library_failure_code}; }

}  // namespace fotarium::platform::imaging
