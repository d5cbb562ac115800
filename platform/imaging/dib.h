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
#include "platform/imaging/picture_file.h"
#include "platform/imaging/row_sink.h"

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

// The bytes of a DIB from the start of its header: in memory (an icon's image) or in a
// file (a BMP file's, read as they are needed, so the file is never held whole).
class DibBytes {
 public:
  // Bytes in memory.
  explicit DibBytes(std::span<const std::uint8_t> memory) : memory_(memory), size_(memory.size()) {}
  // The file's bytes from `start` to its end.
  DibBytes(const PictureFile& file, std::uint64_t start)
      : file_(&file), start_(start), size_(file.size() > start ? file.size() - start : 0) {}

  std::uint64_t size() const { return size_; }
  // Exactly `count` bytes at `offset`; false when they are not all there.
  bool read(std::uint64_t offset, std::uint8_t* into, std::size_t count) const;

 private:
  std::span<const std::uint8_t> memory_;
  const PictureFile* file_ = nullptr;
  std::uint64_t start_ = 0;
  std::uint64_t size_ = 0;
};

// The pixels at `pixels` (from the start of the header) as RGBA rows into the sink, in
// the order they are stored. 32-bit pixels without an alpha mask are opaque in a BMP
// and carry alpha in an icon (its AND mask is the caller's, see icon_alpha_from_mask).
// Rows that run past the data make a library failure.
std::expected<void, FailureCode> read_dib_rows(const DibBytes& dib, std::uint64_t pixels, const DibInfo& info,
                                               bool icon, RowSink& sink);

// An icon whose colours carry no alpha takes it from its AND mask, which follows the
// colour rows; one with neither is shown opaque rather than not at all.
void icon_alpha_from_mask(const DibBytes& dib, std::uint64_t pixels, const DibInfo& info, Bitmap& bitmap);

}  // namespace fotarium::platform::imaging
