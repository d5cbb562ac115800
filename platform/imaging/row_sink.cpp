#include "platform/imaging/row_sink.h"

#include <algorithm>
#include <cstring>

namespace fotarium::platform::imaging {

std::expected<BitmapSink, FailureCode> BitmapSink::make(PictureSize size) {
  auto bitmap = allocate_bitmap(size);
  if (!bitmap) return std::unexpected(bitmap.error());
  return BitmapSink(std::move(*bitmap));
}

void BitmapSink::put(std::uint32_t y, std::uint32_t first, std::uint32_t step, const std::uint8_t* rgba,
                     std::uint32_t count) {
  if (y >= bitmap_.height || first >= bitmap_.width || count == 0) return;
  std::uint8_t* out = row(y);
  if (step == 1) {
    std::uint32_t fits = std::min(count, bitmap_.width - first);
    std::memcpy(out + std::size_t{first} * 4, rgba, std::size_t{fits} * 4);
    return;
  }
  if (step == 0) return;
  for (std::uint64_t i = 0, x = first; i < count && x < bitmap_.width; ++i, x += step) {
    std::memcpy(out + x * 4, rgba + i * 4, 4);
  }
}

}  // namespace fotarium::platform::imaging
