// Data-parallel loops: oneTBB's pool, on at most a given number of threads.
//
// An exception thrown by the work of one index stops the indices not yet begun and is
// thrown again on the calling thread once the others have ended, so that the caller
// makes it its own error; it never ends the program and is never lost. A pool that cannot
// start its threads throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <functional>

namespace fotarium::core {

// The processor count, at most `limit` (at least 1), and `unknown` when the system
// cannot tell.
unsigned processor_threads(unsigned limit, unsigned unknown = 4);

// Calls `work(i)` once for every i in [0, count), each index a task of its own, on at
// most `threads` threads, the caller's among them; returns when all are done.
void parallel_indices(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

}  // namespace fotarium::core
