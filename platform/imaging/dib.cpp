#include "platform/imaging/dib.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/byte_reader.h"

namespace fotarium::platform::imaging {

namespace {

// Header fields past the end of the bytes read as 0; the callers check the sizes that
// decide first.
std::uint32_t le16(std::span<const std::uint8_t> bytes, std::size_t at) { return read_le16(bytes, at).value_or(0); }
std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) { return read_le32(bytes, at).value_or(0); }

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

Palette read_palette(const DibBytes& dib, const DibInfo& info) {
  Palette palette;
  std::array<std::uint8_t, 256 * 4> table{};
  std::uint64_t entries = std::min<std::uint32_t>(info.palette_entries, 256);
  // Only the entries the data holds; the others stay black.
  if (info.palette_offset < dib.size()) {
    entries = std::min<std::uint64_t>(entries, (dib.size() - info.palette_offset) / info.palette_entry_size);
  } else {
    entries = 0;
  }
  if (!dib.read(info.palette_offset, table.data(), entries * info.palette_entry_size)) return palette;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint8_t* entry = table.data() + i * info.palette_entry_size;
    palette.colours[i] = {entry[2], entry[1], entry[0]};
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

void put(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

// One uncompressed row of 1 to 32 bits a pixel into RGBA.
void convert_row(std::span<const std::uint8_t> in, const DibInfo& info, const Palette& palette,
                 const std::array<std::uint32_t, 4>& masks, bool bit_fields, bool icon, std::uint8_t* out) {
  for (std::uint32_t x = 0; x < info.size.width; ++x, out += 4) {
    switch (info.bit_count) {
      case 1:
      case 2:
      case 4:
      case 8: {
        std::uint32_t bits = info.bit_count;
        std::uint32_t bit = x * bits;
        std::uint32_t index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        const auto& c = palette.colours[index];
        put(out, c[0], c[1], c[2], 255);
        break;
      }
      case 16:
      case 32: {
        std::uint32_t value = info.bit_count == 16 ? le16(in, x * 2) : le32(in, x * 4);
        std::uint8_t alpha = 255;
        if (masks[3] != 0) {
          alpha = masked_channel(value, masks[3]);
        } else if (icon && info.bit_count == 32 && !bit_fields) {
          alpha = static_cast<std::uint8_t>(value >> 24);
        }
        if (!bit_fields && info.bit_count == 32) {
          put(out, static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value), alpha);
        } else {
          put(out, masked_channel(value, masks[0]), masked_channel(value, masks[1]), masked_channel(value, masks[2]),
              alpha);
        }
        break;
      }
      case 24:
        put(out, in[x * 3 + 2], in[x * 3 + 1], in[x * 3], 255);
        break;
    }
  }
}

// Uncompressed rows, each read as it is needed.
bool decode_rows(const DibBytes& dib, std::uint64_t pixels, const DibInfo& info, const Palette& palette, bool icon,
                 RowSink& sink) {
  const std::uint64_t stride = row_stride(info.size.width, info.bit_count);
  if (pixels > dib.size() || dib.size() - pixels < stride * info.size.height) return false;
  bool bit_fields = info.compression == 3 || info.compression == 6;
  std::array<std::uint32_t, 4> masks = info.masks;
  if (!bit_fields && info.bit_count == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
  std::vector<std::uint8_t> in(static_cast<std::size_t>(stride));
  std::vector<std::uint8_t> out(std::size_t{info.size.width} * 4);
  for (std::uint32_t row = 0; row < info.size.height; ++row) {
    if (!dib.read(pixels + row * stride, in.data(), in.size())) return false;
    convert_row(in, info, palette, masks, bit_fields, icon, out.data());
    sink.put_row(output_row(info, row), out.data(), info.size.width);
  }
  return true;
}

// The bytes from an offset on, one at a time through a buffer.
class ByteStream {
 public:
  ByteStream(const DibBytes& dib, std::uint64_t offset) : dib_(dib), offset_(offset) {}

  // The next byte, or nothing at the end of the data.
  std::optional<std::uint8_t> next() {
    if (used_ == buffered_) {
      if (offset_ >= dib_.size()) return std::nullopt;
      buffered_ = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), dib_.size() - offset_));
      if (!dib_.read(offset_, buffer_.data(), buffered_)) return std::nullopt;
      offset_ += buffered_;
      used_ = 0;
    }
    return buffer_[used_++];
  }

 private:
  const DibBytes& dib_;
  std::uint64_t offset_;
  std::array<std::uint8_t, 16 * 1024> buffer_{};
  std::size_t buffered_ = 0, used_ = 0;
};

// RLE8 and RLE4 runs, a row at a time. Pixels that the runs skip stay transparent.
bool decode_runs(const DibBytes& dib, std::uint64_t pixels, const DibInfo& info, const Palette& palette,
                 RowSink& sink) {
  bool four_bit = info.compression == 2;
  std::uint64_t x = 0;
  std::uint32_t row = 0;
  std::vector<std::uint8_t> out(std::size_t{info.size.width} * 4);
  bool touched = false;
  auto set = [&](std::uint32_t index) {
    if (x < info.size.width) {
      const auto& c = palette.colours[index & 0xFF];
      put(out.data() + x * 4, c[0], c[1], c[2], 255);
      touched = true;
    }
    ++x;
  };
  // The row ends: what it holds goes out, and the next starts transparent.
  auto end_row = [&] {
    if (touched && row < info.size.height) sink.put_row(output_row(info, row), out.data(), info.size.width);
    if (touched) std::fill(out.begin(), out.end(), 0);
    touched = false;
  };
  ByteStream in(dib, pixels);
  while (row < info.size.height) {
    auto count = in.next();
    auto value = in.next();
    if (!count || !value) break;
    if (*count > 0) {
      for (std::uint32_t i = 0; i < *count; ++i) set(four_bit ? (i % 2 == 0 ? *value >> 4 : *value & 0x0F) : *value);
      continue;
    }
    if (*value == 0) {  // end of line
      end_row();
      x = 0;
      ++row;
    } else if (*value == 1) {  // end of bitmap
      break;
    } else if (*value == 2) {  // move right and up
      auto right = in.next(), up = in.next();
      if (!right || !up) {
        end_row();
        return false;
      }
      x += *right;
      if (*up > 0) {
        end_row();
        row += *up;
      }
    } else {  // a literal run, padded to a whole number of 16-bit words
      std::uint32_t bytes = four_bit ? (*value + 1u) / 2 : *value;
      std::uint8_t byte = 0;
      for (std::uint32_t i = 0; i < bytes; ++i) {
        auto next = in.next();
        if (!next) {
          end_row();
          return false;
        }
        byte = *next;
        if (four_bit) {
          set(byte >> 4);
          if (2 * i + 1 < *value) set(byte & 0x0F);
        } else {
          set(byte);
        }
      }
      // A file may end right after the run without its pad byte.
      if (bytes % 2 == 1) (void)in.next();
    }
  }
  end_row();
  return true;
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
  std::uint32_t header_size = le32(dib, 0);
  std::int64_t width = 0, height = 0;
  if (header_size == 12) {
    width = le16(dib, 4);
    height = le16(dib, 6);
    info.bit_count = le16(dib, 10);
    info.palette_entry_size = 3;
  } else if (header_size == 40 || header_size == 52 || header_size == 56 || header_size == 64 ||
             header_size == 108 || header_size == 124) {
    if (dib.size() < header_size) return std::nullopt;
    width = static_cast<std::int32_t>(le32(dib, 4));
    height = static_cast<std::int32_t>(le32(dib, 8));
    info.bit_count = le16(dib, 14);
    info.compression = le32(dib, 16);
    info.palette_entries = le32(dib, 32);
    if (header_size == 64 && info.compression >= 3) return std::nullopt;  // OS/2 Huffman and RLE24
    if (header_size >= 52) info.masks = {le32(dib, 40), le32(dib, 44), le32(dib, 48), 0};
    if (header_size >= 56) info.masks[3] = le32(dib, 52);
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
    info.masks = {le32(dib, 40), le32(dib, 44), le32(dib, 48),
                  c == 6 ? le32(dib, 52) : 0};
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

bool DibBytes::read(std::uint64_t offset, std::uint8_t* into, std::size_t count) const {
  if (offset > size_ || size_ - offset < count) return false;
  if (count == 0) return true;
  if (file_ == nullptr) {
    std::memcpy(into, memory_.data() + offset, count);
    return true;
  }
  auto got = file_->read_at(start_ + offset, into, count);
  return got && *got == count;
}

std::expected<void, FailureCode> read_dib_rows(const DibBytes& dib, std::uint64_t pixels, const DibInfo& info,
                                               bool icon, RowSink& sink) {
  try {
    Palette palette = read_palette(dib, info);
    bool runs = info.compression == 1 || info.compression == 2;
    bool ok = runs ? decode_runs(dib, pixels, info, palette, sink) : decode_rows(dib, pixels, info, palette, icon, sink);
    if (!ok) return std::unexpected(kLibraryFailureCode);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
  return {};
}

void icon_alpha_from_mask(const DibBytes& dib, std::uint64_t pixels, const DibInfo& info, Bitmap& bitmap) {
  // Runs have no place for a mask after them; what they skip is transparent already.
  if (info.compression == 1 || info.compression == 2) return;
  if (info.bit_count == 32 && !all_alpha_zero(bitmap)) return;
  const std::uint64_t colour_bytes = row_stride(info.size.width, info.bit_count) * info.size.height;
  const std::uint64_t stride = row_stride(info.size.width, 1);
  std::vector<std::uint8_t> in(static_cast<std::size_t>(stride));
  for (std::uint32_t row = 0; row < info.size.height; ++row) {
    if (!dib.read(pixels + colour_bytes + row * stride, in.data(), in.size())) {
      // No whole mask: opaque.
      for (std::size_t i = 3; i < bitmap.pixels.size(); i += 4) bitmap.pixels[i] = 255;
      return;
    }
    std::uint8_t* out = bitmap.pixels.data() + std::size_t{output_row(info, row)} * bitmap.width * 4;
    for (std::uint32_t x = 0; x < info.size.width; ++x) {
      bool transparent = (in[x / 8] >> (7 - x % 8)) & 1;
      out[std::size_t{x} * 4 + 3] = transparent ? 0 : 255;
    }
  }
}

}  // namespace fotarium::platform::imaging
