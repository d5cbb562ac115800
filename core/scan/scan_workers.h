// How the scan joins the results of its workers.
#pragma once

#include <future>
#include <iterator>
#include <vector>

namespace fotarium::core {

// Waits for the scan's workers in the order they were started and joins their result
// lists in that order. A worker that ended on an error contributes nothing; the error
// stays here and the scan goes on with the others.
template <class Result>
std::vector<Result> collect_scan_worker_results(std::vector<std::future<std::vector<Result>>> workers) {
  std::vector<Result> joined;
  for (auto& worker : workers) {
    if (!worker.valid()) continue;
    try {
      std::vector<Result> results = worker.get();
      joined.insert(joined.end(), std::make_move_iterator(results.begin()),
                    std::make_move_iterator(results.end()));
    } catch (...) {
    }
  }
  return joined;
}

}  // namespace fotarium::core
