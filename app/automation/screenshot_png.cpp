#include "app/automation/screenshot_png.h"

#include <zlib.h>

#include <algorithm>

#include "core/persist/atomic_write.h"

namespace fotarium::app {

namespace {

void append_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void append_chunk(std::string& out, const char (&type)[5], std::string_view data) {
  append_u32(out, static_cast<std::uint32_t>(data.size()));
  std::size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(out.size() - start));
  append_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string screenshot_png_bytes(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height) {
  std::size_t row = 1 + 4 * static_cast<std::size_t>(width);
  std::vector<std::uint8_t> lines(row * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* out = lines.data() + row * y;
    out[0] = 0;  // no filter
    const std::uint8_t* in = rgba.data() + 4 * static_cast<std::size_t>(width) * y;
    std::copy_n(in, 4 * static_cast<std::size_t>(width), out + 1);
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* pixel = out + 1 + 4 * static_cast<std::size_t>(x);
      std::uint8_t a = pixel[3];
      if (a == 0 || a == 255) continue;
      float factor = 255.0f / static_cast<float>(a);
      for (int c = 0; c < 3; ++c) {
        float value = static_cast<float>(pixel[c]) * factor + 0.5f;
        pixel[c] = static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, value)));
      }
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(lines.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, lines.data(), static_cast<uLong>(lines.size()), 6);
  packed.resize(packed_size);

  std::string header;
  append_u32(header, width);
  append_u32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  append_chunk(png, "IHDR", header);
  append_chunk(png, "IDAT", packed);
  append_chunk(png, "IEND", {});
  return png;
}

std::expected<void, std::string> save_screenshot_png(const std::filesystem::path& path,
                                                     const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                                     std::uint32_t height) {
  auto written = core::write_file_atomically(path, screenshot_png_bytes(rgba, width, height));
  if (!written) return std::unexpected(written.error().message());
  return {};
}

}  // namespace fotarium::app
