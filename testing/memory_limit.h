// Running short of memory on purpose: the address space of this process is limited to
// what it has mapped now plus a margin, so that a larger allocation throws
// std::bad_alloc. Only for a process of its own, such as the child of a death test in
// the "threadsafe" style (a fresh run of the test program).
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>

namespace fotarium::core {

// Sets the soft limit, which a later call may raise again up to the hard one; false when
// it could not be set. Sanitizers map their shadow memory over most of the address
// space, so no such limit can be set under them (see sanitizers.h).
inline bool limit_address_space(std::size_t margin) {
  // Large blocks are mapped afresh and returned when freed, whatever came before, so that
  // what is mapped is what is in use and a large allocation asks the system.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  ::malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  if (!(statm >> pages)) return false;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + margin;
  rlimit limits{};
  if (::getrlimit(RLIMIT_AS, &limits) != 0) return false;
  limits.rlim_cur = limits.rlim_max == RLIM_INFINITY ? limit : std::min(limit, limits.rlim_max);
  return ::setrlimit(RLIMIT_AS, &limits) == 0;
}

}  // namespace fotarium::core
