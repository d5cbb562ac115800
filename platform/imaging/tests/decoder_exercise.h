// What the picture fuzz targets (bench/fuzz) and the tests that replay their findings do
// with an opened picture: everything a caller may ask of its decoder, checking what must
// always hold. Pictures are decoded whole only when they claim few enough pixels that
// the bitmap itself stays small (the pixel budget guards larger ones before anything is
// allocated, and has tests of its own); row by row they are always shrunk as they come,
// as thumbnails do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <string>

#include "platform/imaging/decoder.h"
#include "platform/imaging/row_reducer.h"

namespace fotarium::platform::imaging {

// Decoded whole only up to this many pixels (16 MB of RGBA), the codec's own memory
// counted as well.
inline constexpr std::uint64_t exercise_whole_pixels = std::uint64_t{1} << 22;
// Read row by row only up to this many (the time it takes).
inline constexpr std::uint64_t exercise_row_pixels = std::uint64_t{1} << 24;

// The first rule the decoder broke, or nothing.
inline std::string exercise_decoder(Decoder& decoder) {
  auto whole = [](const std::expected<Bitmap, FailureCode>& bitmap, PictureSize expected) -> std::string {
    if (!bitmap) return {};
    if (bitmap->pixels.size() != std::size_t{bitmap->width} * bitmap->height * 4) return "a bitmap of the wrong length";
    if (expected.width != 0 && (bitmap->width != expected.width || bitmap->height != expected.height)) {
      return "a bitmap of another size than asked";
    }
    return {};
  };
  const PictureSize size = decoder.frame_size();
  if (size.width == 0 || size.height == 0) return "a frame of size 0";
  const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
  (void)decoder.container_format();
  auto small_enough = [&](PictureSize decoded) {
    return std::uint64_t{decoded.width} * decoded.height + decoder.working_pixels(decoded) <= exercise_whole_pixels;
  };

  if (small_enough(size)) {
    if (auto fault = whole(decoder.decode_frame(), size); !fault.empty()) return fault;
  }
  if (SourceTransform* transform = decoder.source_transform()) {
    for (PictureSize asked : {PictureSize{size.width / 2, size.height / 2}, PictureSize{size.width / 8, size.height / 8},
                              PictureSize{1, 1}}) {
      auto closest = transform->closest_size(asked);
      if (!closest) continue;
      if (!small_enough(*closest)) continue;
      if (auto fault = whole(transform->copy_pixels_at(*closest), *closest); !fault.empty()) return fault;
    }
  }
  if (decoder.reads_rows() && pixels <= exercise_row_pixels && decoder.row_working_pixels() <= exercise_whole_pixels) {
    // Shrunk to about 256 pixels a side, as a thumbnail is.
    std::uint32_t factor = std::max<std::uint32_t>(1, std::max(size.width, size.height) / 256);
    if (auto fault = whole(decode_rows_reduced(decoder, factor), reduced_size(size, factor)); !fault.empty()) {
      return fault;
    }
  }
  for (auto source : {decoder.frame_thumbnail(), decoder.preview(), decoder.thumbnail()}) {
    if (!source) continue;
    auto source_size = source->size();
    if (source_size && std::uint64_t{source_size->width} * source_size->height > exercise_whole_pixels) continue;
    if (auto fault = whole(source->copy_pixels(), source_size.value_or(PictureSize{})); !fault.empty()) {
      return "embedded picture: " + fault;
    }
  }
  return {};
}

}  // namespace fotarium::platform::imaging
