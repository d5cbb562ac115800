// Pixel work inside one media call runs on scoped threads of its own, one per band of
// rows, and the call returns when every band is done. (The shared data-parallel pool is
// kept for the catalogue's work; a media call must not wait behind it.)
#pragma once

#include <cstdint>
#include <functional>

namespace fotarium::media {

// The number of band threads for a call that allows at most `limit`: the processor
// count, at most `limit`, and 4 when the processor count reads 0.
unsigned band_thread_count(unsigned limit);

// Cuts `rows` rows into bands of ceil(rows / threads) rows (at least 1) and runs
// `work(first_row, end_row)` for each band on a thread of its own; returns when all have
// finished. Nothing runs when `rows` is 0.
void run_row_bands(std::uint32_t rows, unsigned threads,
                   const std::function<void(std::uint32_t first_row, std::uint32_t end_row)>& work);

}  // namespace fotarium::media
