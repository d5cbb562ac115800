// Where a codec that decodes a picture row by row puts the pixels as they come, so that
// what receives them decides what is kept: the whole picture (BitmapSink), or only a
// picture shrunk as the rows pass (row_reducer.h).
#pragma once

#include <cstdint>
#include <expected>

#include "platform/imaging/bitmap.h"
#include "platform/failure_code.h"

namespace fotarium::platform::imaging {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // `count` straight RGBA pixels (4 bytes each) of the stored row `y`, at x = `first`,
  // `first` + `step`, … Rows may come in any order and a row in several pieces (as
  // interlaced pictures give them); each pixel comes at most once. Pixels that never
  // come are transparent black, as are any beyond the picture's size.
  virtual void put(std::uint32_t y, std::uint32_t first, std::uint32_t step, const std::uint8_t* rgba,
                   std::uint32_t count) = 0;
  // A whole row from its first pixel.
  void put_row(std::uint32_t y, const std::uint8_t* rgba, std::uint32_t width) { put(y, 0, 1, rgba, width); }
};

// The pixels kept whole in a bitmap of the picture's size.
class BitmapSink final : public RowSink {
 public:
  // The bitmap is allocated here (allocate_bitmap: the budget's refusal, ENOMEM).
  static std::expected<BitmapSink, FailureCode> make(PictureSize size);

  void put(std::uint32_t y, std::uint32_t first, std::uint32_t step, const std::uint8_t* rgba,
           std::uint32_t count) override;
  // The row's own bytes, for codecs that write a row in place.
  std::uint8_t* row(std::uint32_t y) { return bitmap_.pixels.data() + std::size_t{y} * bitmap_.width * 4; }

  Bitmap take() { return std::move(bitmap_); }

 private:
  explicit BitmapSink(Bitmap bitmap) : bitmap_(std::move(bitmap)) {}
  Bitmap bitmap_;
};

}  // namespace fotarium::platform::imaging
