// Pictures in memory as the imaging layer hands them out: straight (not premultiplied)
// 8-bit RGBA rows from the top, with no padding between rows.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "platform/failure_code.h"

namespace fotarium::platform::imaging {

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

struct Bitmap {
  std::vector<std::uint8_t> pixels;  // width × height × 4 bytes, R, G, B, A
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Pictures are outside input: a file may claim any size. Nothing is allocated for a
// bitmap of more pixels than this (a 16384 × 16384 square; 1 GiB of RGBA).
inline constexpr std::uint64_t max_picture_pixels = std::uint64_t{1} << 28;

// The failure of a picture refused for its size (EOVERFLOW).
FailureCode too_many_pixels_code();

// Whether a bitmap of this size may be made: both sides at least 1 and at most
// max_picture_pixels pixels in all.
bool within_pixel_budget(PictureSize size);

// A bitmap of this size with every byte 0, after the budget check. A refused size gives
// too_many_pixels_failure (a side of 0 gives EINVAL); memory that cannot be had, ENOMEM.
std::expected<Bitmap, FailureCode> allocate_bitmap(PictureSize size);

// Something that can give its pixels: a frame of a picture file, a preview or
// thumbnail embedded in it, or a bitmap already in memory.
class BitmapSource {
 public:
  virtual ~BitmapSource() = default;
  // The size in pixels, or nothing when the source cannot tell it.
  virtual std::optional<PictureSize> size() const = 0;
  // Every pixel, decoded if need be.
  virtual std::expected<Bitmap, FailureCode> copy_pixels() = 0;
  // The pixels at the smallest size the source can decode cheaply that still covers
  // `target` (a JPEG's DCT scaling); every pixel when it has no such sizes.
  virtual std::expected<Bitmap, FailureCode> copy_pixels_covering(PictureSize target) {
    (void)target;
    return copy_pixels();
  }
};

// A source over pixels that are already decoded; they are copied out on each request.
std::shared_ptr<BitmapSource> bitmap_source_from_memory(Bitmap bitmap);

}  // namespace fotarium::platform::imaging
