// Device-independent bitmaps as BMP files and icons hold them: the header (core, info
// and its V2 to V5 successors), palettes, bit fields, RLE4 and RLE8. Not for use outside
// the imaging layer.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "platform/imaging/bitmap.h"

namespace fotarium::platform::imaging {

struct DibInfo {
  PictureSize size;              // an icon's image without its mask rows
  bool bottom_up = true;
  std::uint32_t bit_count = 0;
  std::uint32_t compression = 0;  // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with alpha
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  std::uint64_t palette_offset = 0;      // from the start of the header
  std::uint32_t palette_entries = 0;
  std::uint32_t palette_entry_size = 4;
  std::uint64_t end_of_tables = 0;       // where an icon's pixels begin
};

// The header at the start of `dib`. An icon's header gives twice the image's height
// (the colour rows and then the mask rows).
std::optional<DibInfo> read_dib_info(std::span<const std::uint8_t> dib, bool icon);

// The pixels at `pixels` (within `dib`, which starts at the header) as RGBA. A BMP's
// 32-bit pixels without an alpha mask are opaque; an icon's carry alpha, and an icon
// without alpha takes it from its AND mask after the colour rows. Rows that run past
// the data make a library failure.
std::expected<Bitmap, FailureCode> decode_dib(std::span<const std::uint8_t> dib, std::uint64_t pixels, const DibInfo& info,
                                          bool icon);

}  // namespace fotarium::platform::imaging
