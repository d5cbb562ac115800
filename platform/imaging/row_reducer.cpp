#include "platform/imaging/row_reducer.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace fotarium::platform::imaging {

PictureSize reduced_size(PictureSize source, std::uint32_t factor) {
  const std::uint64_t k = std::max<std::uint32_t>(factor, 1);
  return PictureSize{static_cast<std::uint32_t>((source.width + k - 1) / k),
                     static_cast<std::uint32_t>((source.height + k - 1) / k)};
}

std::expected<RowReducer, FailureCode> RowReducer::make(PictureSize source, std::uint32_t factor) {
  if (source.width == 0 || source.height == 0 || factor == 0) return std::unexpected(failure_code_from_errno(EINVAL));
  auto output = allocate_bitmap(reduced_size(source, factor));
  if (!output) return std::unexpected(output.error());
  try {
    return RowReducer(source, factor, std::move(*output));
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
}

RowReducer::RowReducer(PictureSize source, std::uint32_t factor, Bitmap output)
    : source_(source), factor_(factor), output_(std::move(output)), open_(output_.height), closed_(output_.height) {}

void RowReducer::put(std::uint32_t y, std::uint32_t first, std::uint32_t step, const std::uint8_t* rgba,
                     std::uint32_t count) {
  if (out_of_memory_ || y >= source_.height || first >= source_.width || count == 0 || step == 0) return;
  const std::uint32_t output_y = y / factor_;
  if (closed_[output_y]) return;  // more than each pixel once: a codec's fault, not counted twice
  std::unique_ptr<OpenRow>& row = open_[output_y];
  if (!row) {
    try {
      row = std::make_unique<OpenRow>();
      row->sums.assign(std::size_t{output_.width} * 4, 0);
    } catch (const std::bad_alloc&) {
      row.reset();
      out_of_memory_ = true;
      return;
    }
  }
  std::uint64_t* sums = row->sums.data();
  const std::uint64_t available = (source_.width - first + std::uint64_t{step} - 1) / step;
  const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
  if (step == 1) {
    // Whole rows: one block's run of pixels at a time, summed before it is added.
    std::uint64_t x = first;
    const std::uint64_t end = x + n;
    while (x < end) {
      const std::uint64_t block = x / factor_;
      const std::uint64_t run_end = std::min(end, (block + 1) * factor_);
      std::uint64_t r = 0, g = 0, b = 0, a = 0;
      for (; x < run_end; ++x, rgba += 4) {
        const std::uint32_t alpha = rgba[3];
        r += std::uint32_t{rgba[0]} * alpha;
        g += std::uint32_t{rgba[1]} * alpha;
        b += std::uint32_t{rgba[2]} * alpha;
        a += alpha;
      }
      std::uint64_t* cell = sums + block * 4;
      cell[0] += r;
      cell[1] += g;
      cell[2] += b;
      cell[3] += a;
    }
  } else {
    std::uint64_t x = first;
    for (std::uint32_t i = 0; i < n; ++i, x += step, rgba += 4) {
      std::uint64_t* cell = sums + (x / factor_) * 4;
      const std::uint32_t alpha = rgba[3];
      cell[0] += std::uint32_t{rgba[0]} * alpha;
      cell[1] += std::uint32_t{rgba[1]} * alpha;
      cell[2] += std::uint32_t{rgba[2]} * alpha;
      cell[3] += alpha;
    }
  }
  row->received += n;
  const std::uint64_t rows_in_cell = std::min<std::uint64_t>(factor_, source_.height - std::uint64_t{output_y} * factor_);
  if (row->received >= rows_in_cell * source_.width) close_row(output_y);
}

void RowReducer::close_row(std::uint32_t output_y) {
  const std::uint64_t rows_in_cell = std::min<std::uint64_t>(factor_, source_.height - std::uint64_t{output_y} * factor_);
  std::uint8_t* out = output_.pixels.data() + std::size_t{output_y} * output_.width * 4;
  if (const OpenRow* row = open_[output_y].get()) {
    for (std::uint32_t x = 0; x < output_.width; ++x, out += 4) {
      const std::uint64_t columns = std::min<std::uint64_t>(factor_, source_.width - std::uint64_t{x} * factor_);
      const std::uint64_t area = columns * rows_in_cell;
      const std::uint64_t* cell = row->sums.data() + std::size_t{x} * 4;
      const std::uint64_t alpha = cell[3];
      // Colours are means weighted by alpha; alpha is the mean over the whole block,
      // pixels that never came counting 0. Both rounded to the nearest.
      for (int c = 0; c < 3; ++c) {
        out[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>((2 * cell[c] + alpha) / (2 * alpha));
      }
      out[3] = static_cast<std::uint8_t>((2 * alpha + area) / (2 * area));
    }
  }
  open_[output_y].reset();
  closed_[output_y] = true;
}

std::expected<Bitmap, FailureCode> RowReducer::finish() {
  if (out_of_memory_) return std::unexpected(failure_code_from_errno(ENOMEM));
  for (std::uint32_t y = 0; y < output_.height; ++y) {
    if (!closed_[y]) close_row(y);
  }
  return std::move(output_);
}

std::expected<Bitmap, FailureCode> decode_rows_reduced(Decoder& decoder, std::uint32_t factor) {
  auto reducer = RowReducer::make(decoder.frame_size(), factor);
  if (!reducer) return std::unexpected(reducer.error());
  auto read = decoder.read_rows(*reducer);
  if (!read) return std::unexpected(read.error());
  return reducer->finish();
}

std::expected<Bitmap, FailureCode> decode_rows_whole(Decoder& decoder) {
  PictureSize size = decoder.frame_size();
  if (!within_pixel_budget(size)) return std::unexpected(too_many_pixels_code());
  auto sink = BitmapSink::make(size);
  if (!sink) return std::unexpected(sink.error());
  if (auto read = decoder.read_rows(*sink); !read) return std::unexpected(read.error());
  return sink->take();
}

}  // namespace fotarium::platform::imaging
