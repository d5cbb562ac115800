// Bands of rows for pixel work (see band_threads.h).
#include "media/band_threads.h"

#include <algorithm>

#include "core/parallel.h"

namespace fotarium::media {

void run_row_bands(std::uint32_t rows, unsigned threads,
                   const std::function<void(std::uint32_t first_row, std::uint32_t end_row)>& work) {
  if (rows == 0) return;
  const std::uint32_t thread_count = std::max(threads, 1u);
  const std::uint32_t band = std::max<std::uint32_t>(rows / thread_count + (rows % thread_count != 0), 1);
  const std::uint32_t bands = rows / band + (rows % band != 0);
  core::parallel_indices(bands, thread_count, [&](std::size_t index) {
    const std::uint32_t first = static_cast<std::uint32_t>(index) * band;
    work(first, first + std::min(band, rows - first));
  });
}

}  // namespace fotarium::media
