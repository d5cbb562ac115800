// Pixel work inside one media call runs over bands of rows on the data-parallel pool, in
// an arena of its own (core/parallel.h), so that it never waits behind the catalogue's
// work; the call returns when every band is done.
#pragma once

#include <cstdint>
#include <functional>

namespace fotarium::media {

// Cuts `rows` rows into bands of ceil(rows / threads) rows (at least 1) and runs
// `work(first_row, end_row)` for each band, on at most `threads` threads at once;
// returns when all have finished. Nothing runs when `rows` is 0. An exception from a
// band is thrown again here once the bands under way have ended.
void run_row_bands(std::uint32_t rows, unsigned threads,
                   const std::function<void(std::uint32_t first_row, std::uint32_t end_row)>& work);

}  // namespace fotarium::media
