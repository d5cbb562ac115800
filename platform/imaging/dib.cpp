#include "platform/imaging/dib.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>

namespace fotarium::platform::imaging {

namespace {

std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// One field of a pixel under a bit mask, scaled to 0 … 255.
std::uint8_t masked_channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  std::uint32_t field = (value & mask) >> shift;
  std::uint32_t top = mask >> shift;
  if (top == 0xFF) return static_cast<std::uint8_t>(field);
  return static_cast<std::uint8_t>((static_cast<std::uint64_t>(field) * 255 + top / 2) / top);
}

struct Palette {
  std::array<std::array<std::uint8_t, 3>, 256> colours{};  // R, G, B; black past the table
};

Palette read_palette(std::span<const std::uint8_t> dib, const DibInfo& info) {
  Palette palette;
  for (std::uint32_t i = 0; i < info.palette_entries && i < 256; ++i) {
    std::uint64_t at = info.palette_offset + std::uint64_t{i} * info.palette_entry_size;
    if (at + 3 > dib.size()) break;
    palette.colours[i] = {dib[at + 2], dib[at + 1], dib[at]};
  }
  return palette;
}

std::uint64_t row_stride(std::uint32_t width, std::uint32_t bit_count) {
  return (std::uint64_t{width} * bit_count + 31) / 32 * 4;
}

// The output row that stored row `row` lands on.
std::uint32_t output_row(const DibInfo& info, std::uint32_t row) {
  return info.bottom_up ? info.size.height - 1 - row : row;
}

void put(Bitmap& bitmap, std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
         std::uint8_t a) {
  std::uint8_t* p = bitmap.pixels.data() + (std::size_t{y} * bitmap.width + x) * 4;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

// Uncompressed rows of 1 to 32 bits a pixel.
void decode_rows(std::span<const std::uint8_t> data, const DibInfo& info, const Palette& palette, bool icon,
                 Bitmap& bitmap) {
  std::uint64_t stride = row_stride(info.size.width, info.bit_count);
  bool bit_fields = info.compression == 3 || info.compression == 6;
  std::array<std::uint32_t, 4> masks = info.masks;
  if (!bit_fields && info.bit_count == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
  for (std::uint32_t row = 0; row < info.size.height; ++row) {
    const std::uint8_t* in = data.data() + row * stride;
    std::uint32_t y = output_row(info, row);
    for (std::uint32_t x = 0; x < info.size.width; ++x) {
      switch (info.bit_count) {
        case 1:
        case 2:
        case 4:
        case 8: {
          std::uint32_t bits = info.bit_count;
          std::uint32_t bit = x * bits;
          std::uint32_t index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          const auto& c = palette.colours[index];
          put(bitmap, x, y, c[0], c[1], c[2], 255);
          break;
        }
        case 16:
        case 32: {
          std::uint32_t value = info.bit_count == 16 ? le16(in + x * 2) : le32(in + x * 4);
          std::uint8_t alpha = 255;
          if (masks[3] != 0) {
            alpha = masked_channel(value, masks[3]);
          } else if (icon && info.bit_count == 32 && !bit_fields) {
            alpha = static_cast<std::uint8_t>(value >> 24);
          }
          if (!bit_fields && info.bit_count == 32) {
            put(bitmap, x, y, static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value), alpha);
          } else {
            put(bitmap, x, y, masked_channel(value, masks[0]), masked_channel(value, masks[1]),
                masked_channel(value, masks[2]), alpha);
          }
          break;
        }
        case 24:
          put(bitmap, x, y, in[x * 3 + 2], in[x * 3 + 1], in[x * 3], 255);
          break;
      }
    }
  }
}

// RLE8 and RLE4 runs. Pixels that the runs skip stay transparent.
bool decode_runs(std::span<const std::uint8_t> data, const DibInfo& info, const Palette& palette, Bitmap& bitmap) {
  bool four_bit = info.compression == 2;
  std::uint32_t x = 0, row = 0;
  std::size_t at = 0;
  auto set = [&](std::uint32_t index) {
    if (x < info.size.width && row < info.size.height) {
      const auto& c = palette.colours[index & 0xFF];
      put(bitmap, x, output_row(info, row), c[0], c[1], c[2], 255);
    }
    ++x;
  };
  while (at + 2 <= data.size() && row < info.size.height) {
    std::uint32_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (std::uint32_t i = 0; i < count; ++i) set(four_bit ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // move right and up
      if (at + 2 > data.size()) return false;
      x += data[at];
      row += data[at + 1];
      at += 2;
    } else {  // a literal run, padded to a whole number of 16-bit words
      std::size_t bytes = four_bit ? (value + 1) / 2 : value;
      if (at + bytes > data.size()) return false;
      for (std::uint32_t i = 0; i < value; ++i) {
        std::uint8_t byte = data[at + (four_bit ? i / 2 : i)];
        set(four_bit ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
      }
      at += (bytes + 1) / 2 * 2;
    }
  }
  return true;
}

// An icon's AND mask: a set bit makes the pixel transparent. False when the icon has
// no (whole) mask.
bool apply_and_mask(std::span<const std::uint8_t> mask, const DibInfo& info, Bitmap& bitmap) {
  std::uint64_t stride = row_stride(info.size.width, 1);
  if (mask.size() < stride * info.size.height) return false;
  for (std::uint32_t row = 0; row < info.size.height; ++row) {
    const std::uint8_t* in = mask.data() + row * stride;
    std::uint32_t y = output_row(info, row);
    for (std::uint32_t x = 0; x < info.size.width; ++x) {
      bool transparent = (in[x / 8] >> (7 - x % 8)) & 1;
      bitmap.pixels[(std::size_t{y} * bitmap.width + x) * 4 + 3] = transparent ? 0 : 255;
    }
  }
  return true;
}

void make_opaque(Bitmap& bitmap) {
  for (std::size_t i = 3; i < bitmap.pixels.size(); i += 4) bitmap.pixels[i] = 255;
}

bool all_alpha_zero(const Bitmap& bitmap) {
  for (std::size_t i = 3; i < bitmap.pixels.size(); i += 4) {
    if (bitmap.pixels[i] != 0) return false;
  }
  return true;
}

}  // namespace

std::optional<DibInfo> read_dib_info(std::span<const std::uint8_t> dib, bool icon) {
  if (dib.size() < 12) return std::nullopt;
  DibInfo info;
  std::uint32_t header_size = le32(dib.data());
  std::int64_t width = 0, height = 0;
  if (header_size == 12) {
    width = le16(dib.data() + 4);
    height = le16(dib.data() + 6);
    info.bit_count = le16(dib.data() + 10);
    info.palette_entry_size = 3;
  } else if (header_size == 40 || header_size == 52 || header_size == 56 || header_size == 64 ||
             header_size == 108 || header_size == 124) {
    if (dib.size() < header_size) return std::nullopt;
    width = static_cast<std::int32_t>(le32(dib.data() + 4));
    height = static_cast<std::int32_t>(le32(dib.data() + 8));
    info.bit_count = le16(dib.data() + 14);
    info.compression = le32(dib.data() + 16);
    info.palette_entries = le32(dib.data() + 32);
    if (header_size == 64 && info.compression >= 3) return std::nullopt;  // OS/2 Huffman and RLE24
    if (header_size >= 52) info.masks = {le32(dib.data() + 40), le32(dib.data() + 44), le32(dib.data() + 48), 0};
    if (header_size >= 56) info.masks[3] = le32(dib.data() + 52);
  } else {
    return std::nullopt;
  }
  if (height < 0) {
    info.bottom_up = false;
    height = -height;
  }
  if (icon) height /= 2;
  if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
  info.size = PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};

  std::uint32_t c = info.compression;
  switch (info.bit_count) {
    case 1:
    case 2:
    case 4:
    case 8:
      if (!(c == 0 || (c == 1 && info.bit_count == 8) || (c == 2 && info.bit_count == 4))) return std::nullopt;
      break;
    case 16:
    case 32:
      if (c != 0 && c != 3 && c != 6) return std::nullopt;
      break;
    case 24:
      if (c != 0) return std::nullopt;
      break;
    default:
      return std::nullopt;
  }
  if (c != 0 && !info.bottom_up && (c == 1 || c == 2)) return std::nullopt;  // runs are bottom-up only

  std::uint64_t tables = header_size;
  if (header_size == 40 && (c == 3 || c == 6)) {
    std::uint64_t mask_bytes = c == 6 ? 16 : 12;
    if (dib.size() < tables + mask_bytes) return std::nullopt;
    info.masks = {le32(dib.data() + 40), le32(dib.data() + 44), le32(dib.data() + 48),
                  c == 6 ? le32(dib.data() + 52) : 0};
    tables += mask_bytes;
  }
  if (info.bit_count <= 8) {
    std::uint32_t full = 1u << info.bit_count;
    if (info.palette_entries == 0 || info.palette_entries > full) info.palette_entries = full;
  } else {
    info.palette_entries = std::min<std::uint32_t>(info.palette_entries, 256);  // an unused table to skip
  }
  info.palette_offset = tables;
  info.end_of_tables = tables + std::uint64_t{info.palette_entries} * info.palette_entry_size;
  return info;
}

std::expected<Bitmap, FailureCode> decode_dib(std::span<const std::uint8_t> dib, std::uint64_t pixels, const DibInfo& info,
                                          bool icon) {
  if (!within_pixel_budget(info.size)) return std::unexpected(too_many_pixels_code());
  if (pixels > dib.size()) return std::unexpected(kLibraryFailureCode);
  auto bitmap = allocate_bitmap(info.size);
  if (!bitmap) return bitmap;
  Palette palette = read_palette(dib, info);
  std::span<const std::uint8_t> data = dib.subspan(pixels);
  if (info.compression == 1 || info.compression == 2) {
    if (!decode_runs(data, info, palette, *bitmap)) return std::unexpected(kLibraryFailureCode);
    return bitmap;
  }
  std::uint64_t colour_bytes = row_stride(info.size.width, info.bit_count) * info.size.height;
  if (data.size() < colour_bytes) return std::unexpected(kLibraryFailureCode);
  decode_rows(data, info, palette, icon, *bitmap);
  // An icon whose colours carry no alpha takes it from its mask; one with neither is
  // shown opaque rather than not at all.
  if (icon && (info.bit_count < 32 || all_alpha_zero(*bitmap))) {
    if (!apply_and_mask(data.subspan(colour_bytes), info, *bitmap)) make_opaque(*bitmap);
  }
  return bitmap;
}

}  // namespace fotarium::platform::imaging
