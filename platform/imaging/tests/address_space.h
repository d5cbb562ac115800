// Work run in a child process whose memory is measured: the growth of its address space
// (its peak virtual size), which counts every allocation, even one whose pages were never
// touched, the way a fuzzer's allocation limit does.
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace fotarium::platform::imaging {

// A field of /proc/self/status in KiB ("VmSize:", "VmPeak:"); 0 when it is not there.
inline std::uint64_t status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(field.size()));
  }
  return 0;
}

// Every thread of a process that measures its address space shares the one malloc arena,
// from its start: each further arena reserves 64 MiB heaps at a time, and the threads of
// earlier tests would leave the measured child arenas that grow by such steps.
inline const bool one_malloc_arena = [] { return ::mallopt(M_ARENA_MAX, 1) == 1; }();

// Whether `work` succeeded in a child process whose address space grew by no more than
// `megabytes` beyond its size at the start. A forked process starts its peak afresh at
// its size.
inline bool runs_within_address_space(std::uint64_t megabytes, const std::function<bool()>& work) {
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    std::uint64_t start = status_kib("VmSize:");
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
    }
    std::uint64_t peak = status_kib("VmPeak:");
    ::_exit(ok && start > 0 && peak - start <= (megabytes << 10) ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace fotarium::platform::imaging
