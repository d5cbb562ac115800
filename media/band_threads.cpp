// Scoped band threads for pixel work (see band_threads.h).
#include "media/band_threads.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace fotarium::media {

unsigned band_thread_count(unsigned limit) {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 4 : std::min(processors, limit);
}

void run_row_bands(std::uint32_t rows, unsigned threads,
                   const std::function<void(std::uint32_t first_row, std::uint32_t end_row)>& work) {
  if (rows == 0) return;
  const std::uint32_t thread_count = std::max(threads, 1u);
  const std::uint32_t band = std::max<std::uint32_t>(rows / thread_count + (rows % thread_count != 0), 1);
  std::vector<std::jthread> bands;
  bands.reserve((rows + band - 1) / band);
  for (std::uint32_t first = 0; first < rows; first += std::min(band, rows - first)) {
    const std::uint32_t end = first + std::min(band, rows - first);
    bands.emplace_back([&work, first, end] { work(first, end); });
  }
}

}  // namespace fotarium::media
