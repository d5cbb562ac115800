#include "platform/imaging/bitmap.h"

#include <cerrno>
#include <new>
#include <utility>

#include "core/persist/huge_pages.h"

namespace fotarium::platform::imaging {

namespace {

class MemoryBitmap final : public BitmapSource {
 public:
  explicit MemoryBitmap(Bitmap bitmap) : bitmap_(std::move(bitmap)) {}

  std::optional<PictureSize> size() const override { return PictureSize{bitmap_.width, bitmap_.height}; }

  std::expected<Bitmap, FailureCode> copy_pixels() override {
    try {
      return bitmap_;
    } catch (const std::bad_alloc&) {
      return std::unexpected(failure_code_from_errno(ENOMEM));
    }
  }

 private:
  Bitmap bitmap_;
};

}  // namespace

FailureCode too_many_pixels_code() { return failure_code_from_errno(EOVERFLOW); }

bool within_pixel_budget(PictureSize size) {
  if (size.width == 0 || size.height == 0) return false;
  return std::uint64_t{size.width} * size.height <= max_picture_pixels;
}

std::expected<Bitmap, FailureCode> allocate_bitmap(PictureSize size) {
  if (size.width == 0 || size.height == 0) return std::unexpected(failure_code_from_errno(EINVAL));
  if (!within_pixel_budget(size)) return std::unexpected(too_many_pixels_code());
  try {
    Bitmap bitmap;
    // Fresh memory of many megabytes is mapped far faster in huge pages.
    std::size_t bytes = std::size_t{size.width} * size.height * 4;
    core::reserve_with_huge_pages(bitmap.pixels, bytes);
    bitmap.pixels.resize(bytes);
    bitmap.width = size.width;
    bitmap.height = size.height;
    return bitmap;
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
}

std::shared_ptr<BitmapSource> bitmap_source_from_memory(Bitmap bitmap) {
  return std::make_shared<MemoryBitmap>(std::move(bitmap));
}

}  // namespace fotarium::platform::imaging
