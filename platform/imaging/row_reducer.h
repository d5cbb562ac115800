// A picture shrunk by a whole factor while its rows are decoded, for codecs that have no
// reduced decoding of their own: each output pixel is the mean of the factor × factor
// block of the picture it covers (a smaller block at the right and bottom edges),
// weighted by alpha so that transparent pixels lend no colour. Only the output and the
// sums of the output rows still being filled are held: one or two rows when the picture
// comes in order, every output row at worst (interlaced pictures), never the picture.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "platform/imaging/bitmap.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/row_sink.h"
#include "platform/failure_code.h"

namespace fotarium::platform::imaging {

// The size a picture of `source` pixels has after reducing by `factor`: each side
// divided and rounded up.
PictureSize reduced_size(PictureSize source, std::uint32_t factor);

class RowReducer final : public RowSink {
 public:
  // A reducer of a `source` picture by `factor` (at least 1); its output is allocated
  // here (allocate_bitmap's failures).
  static std::expected<RowReducer, FailureCode> make(PictureSize source, std::uint32_t factor);

  RowReducer(RowReducer&&) = default;
  RowReducer& operator=(RowReducer&&) = default;

  void put(std::uint32_t y, std::uint32_t first, std::uint32_t step, const std::uint8_t* rgba,
           std::uint32_t count) override;

  // The reduced picture. Pixels that never came count as transparent black; memory that
  // could not be had for the sums on the way gives ENOMEM.
  std::expected<Bitmap, FailureCode> finish();

 private:
  RowReducer(PictureSize source, std::uint32_t factor, Bitmap output);

  // The sums of one output row: premultiplied colours and alpha per output pixel, and
  // how many source pixels have come.
  struct OpenRow {
    std::vector<std::uint64_t> sums;
    std::uint64_t received = 0;
  };

  void close_row(std::uint32_t output_y);

  PictureSize source_;
  std::uint32_t factor_;
  Bitmap output_;
  std::vector<std::unique_ptr<OpenRow>> open_;
  std::vector<bool> closed_;
  bool out_of_memory_ = false;
};

// The decoder's first frame read row by row (Decoder::read_rows) and reduced by
// `factor` as it comes.
std::expected<Bitmap, FailureCode> decode_rows_reduced(Decoder& decoder, std::uint32_t factor);

// The decoder's first frame read row by row into a bitmap of its size: how codecs that
// read rows decode whole. A size beyond the pixel budget is refused first.
std::expected<Bitmap, FailureCode> decode_rows_whole(Decoder& decoder);

}  // namespace fotarium::platform::imaging
