// Running short of memory on purpose: the address space of this process is limited to
// what it has mapped now plus a margin, so that a larger allocation throws
// std::bad_alloc. Only for a process of its own, such as the child of a death test in
// the "threadsafe" style (a fresh run of the test program).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace fotarium::core {

// False when the limit could not be set. Sanitizers map their shadow memory over most of
// the address space, so no such limit can be set under them (see sanitizers.h).
inline bool limit_address_space(std::size_t margin) {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  if (!(statm >> pages)) return false;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + margin;
  const rlimit wanted{limit, limit};
  return ::setrlimit(RLIMIT_AS, &wanted) == 0;
}

}  // namespace fotarium::core
