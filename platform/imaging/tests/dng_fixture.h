// A small DNG written by the test itself: an uncompressed 16-bit RGGB mosaic of a
// picture (its colours taken as sRGB and made linear), the camera's colour matrix that
// of linear sRGB, and optionally a JPEG preview in a sub-directory, as cameras and
// converters write them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/tests/picture_fixtures.h"

namespace fotarium::platform::imaging {

class TiffBuilder {
 public:
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;  // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 10 SRATIONAL
    std::uint32_t count;
    std::string data;    // the value's bytes, little-endian
  };

  static std::string u16(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
  static std::string u32(std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
  static Entry shorts(std::uint16_t tag, std::vector<std::uint32_t> values) {
    std::string data;
    for (auto v : values) data += u16(v);
    return {tag, 3, static_cast<std::uint32_t>(values.size()), data};
  }
  static Entry longs(std::uint16_t tag, std::vector<std::uint32_t> values) {
    std::string data;
    for (auto v : values) data += u32(v);
    return {tag, 4, static_cast<std::uint32_t>(values.size()), data};
  }
  static Entry bytes(std::uint16_t tag, std::vector<std::uint8_t> values) {
    return {tag, 1, static_cast<std::uint32_t>(values.size()), std::string(values.begin(), values.end())};
  }
  static Entry ascii(std::uint16_t tag, const std::string& text) {
    return {tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0'};
  }
  static Entry rationals(std::uint16_t tag, std::uint16_t type, std::vector<std::int32_t> numerators,
                         std::int32_t denominator) {
    std::string data;
    for (auto n : numerators) data += u32(static_cast<std::uint32_t>(n)) + u32(static_cast<std::uint32_t>(denominator));
    return {tag, type, static_cast<std::uint32_t>(numerators.size()), data};
  }

  // Lays out a directory at `offset` with its large values after it; returns its bytes.
  static std::string directory(std::uint32_t offset, std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::uint32_t values = offset + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    std::string head = u16(static_cast<std::uint32_t>(entries.size())), tail;
    for (const Entry& e : entries) {
      head += u16(e.tag) + u16(e.type) + u32(e.count);
      if (e.data.size() <= 4) {
        head += e.data + std::string(4 - e.data.size(), '\0');
      } else {
        head += u32(values + static_cast<std::uint32_t>(tail.size()));
        tail += e.data;
        if (tail.size() % 2) tail += '\0';
      }
    }
    return head + u32(0) + tail;
  }
};

inline double srgb_to_linear(std::uint8_t value) {
  double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The DNG's bytes. `orientation` goes into the Orientation tag; `preview_jpeg`, when not
// empty, is stored as a YCbCr JPEG preview of `preview_size`.
inline std::string make_dng(const Pixels& picture, std::uint32_t orientation, const std::string& preview_jpeg = "",
                            std::uint32_t preview_width = 0, std::uint32_t preview_height = 0) {
  using B = TiffBuilder;
  std::string mosaic;
  mosaic.reserve(std::size_t{picture.width} * picture.height * 2);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      int channel = y % 2 == 0 ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
      auto value = static_cast<std::uint32_t>(std::lround(srgb_to_linear(picture.at(x, y)[channel]) * 65535.0));
      mosaic += B::u16(value);
    }
  }
  const std::uint32_t header = 8;
  // Placeholder offsets first, to learn the directory sizes; then again for real.
  auto build = [&](std::uint32_t mosaic_at, std::uint32_t sub_at, std::uint32_t preview_at) {
    std::vector<B::Entry> main = {
        B::longs(254, {0}),
        B::longs(256, {picture.width}),
        B::longs(257, {picture.height}),
        B::shorts(258, {16}),
        B::shorts(259, {1}),
        B::shorts(262, {32803}),
        B::ascii(271, "Fotarium"),
        B::ascii(272, "Test Camera"),
        B::longs(273, {mosaic_at}),
        B::shorts(274, {orientation}),
        B::shorts(277, {1}),
        B::longs(278, {picture.height}),
        B::longs(279, {static_cast<std::uint32_t>(mosaic.size())}),
        B::shorts(284, {1}),
        B::shorts(33421, {2, 2}),
        B::bytes(33422, {0, 1, 1, 2}),
        B::bytes(50706, {1, 4, 0, 0}),
        B::bytes(50707, {1, 1, 0, 0}),
        B::ascii(50708, "Fotarium Test Camera"),
        B::longs(50714, {0}),
        B::longs(50717, {65535}),
        B::rationals(50721, 10, {32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570}, 10000),
        B::rationals(50728, 5, {1, 1, 1}, 1),
        B::shorts(50778, {21}),
    };
    if (!preview_jpeg.empty()) main.push_back(B::longs(330, {sub_at}));
    std::string ifd0 = B::directory(header, main);
    std::string sub;
    if (!preview_jpeg.empty()) {
      sub = B::directory(sub_at, {B::longs(254, {1}), B::longs(256, {preview_width}), B::longs(257, {preview_height}),
                                  B::shorts(258, {8, 8, 8}), B::shorts(259, {7}), B::shorts(262, {6}),
                                  B::longs(273, {preview_at}), B::shorts(277, {3}), B::longs(278, {preview_height}),
                                  B::longs(279, {static_cast<std::uint32_t>(preview_jpeg.size())})});
    }
    return std::pair{ifd0, sub};
  };
  auto [ifd0, sub] = build(0, 0, 0);
  std::uint32_t sub_at = header + static_cast<std::uint32_t>(ifd0.size());
  std::uint32_t preview_at = sub_at + static_cast<std::uint32_t>(sub.size());
  std::uint32_t mosaic_at = preview_at + static_cast<std::uint32_t>(preview_jpeg.size());
  mosaic_at += mosaic_at % 2;
  std::tie(ifd0, sub) = build(mosaic_at, sub_at, preview_at);
  std::string file = std::string("II*\0", 4) + B::u32(header) + ifd0 + sub + preview_jpeg;
  file.resize(mosaic_at, '\0');
  return file + mosaic;
}

}  // namespace fotarium::platform::imaging
