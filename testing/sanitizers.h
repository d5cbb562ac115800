// Whether the tests run in a build with a sanitizer, where each step is several times
// slower: tests that repeat a step hundreds of times repeat it fewer times there.
#pragma once

namespace fotarium::core {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif

}  // namespace fotarium::core
