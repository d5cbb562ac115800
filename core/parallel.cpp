#include "core/parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

namespace fotarium::core {

#if defined(__SANITIZE_THREAD__)
namespace {
// libtbb hands finished work back to the caller through code built without
// ThreadSanitizer, which cannot see that the work happened before; under it the loops
// run on the calling thread alone.
const tbb::global_control tbb_on_the_calling_thread(tbb::global_control::max_allowed_parallelism, 1);
}  // namespace
#endif

unsigned processor_threads(unsigned limit, unsigned unknown) {
  const unsigned processors = std::thread::hardware_concurrency();
  return std::max(1u, processors == 0 ? unknown : std::min(processors, limit));
}

void parallel_indices(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  if (count == 1 || threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  // An arena of its own bounds the threads and keeps this loop from waiting behind
  // other work of the shared pool: the calling thread always takes part.
  tbb::task_arena arena(static_cast<int>(std::min<std::size_t>(threads, count)));
  std::atomic<bool> work_threw{false};
  try {
    arena.execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<std::size_t>(0, count, 1),
          [&](const tbb::blocked_range<std::size_t>& range) {
            for (std::size_t i = range.begin(); i != range.end(); ++i) {
              try {
                work(i);
              } catch (...) {
                work_threw = true;
                throw;
              }
            }
          },
          tbb::simple_partitioner());
    });
  } catch (...) {
    if (work_threw) throw;
    // The pool itself failed: it could not start a thread, for want of memory or of the
    // process's threads. Callers treat that as the memory shortage it is.
    throw std::bad_alloc();
  }
}

}  // namespace fotarium::core
