#include "platform/window/clipboard.h"

#include <limits>
#include <memory>
#include <new>

#include "platform/failure_code.h"
#include "platform/shell/system_error_text.h"
#include "platform/window/clipboard_owner.h"

namespace fotarium::platform::window {

namespace {

constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kFileHeader = 14;

void put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8);
}
void put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}

}  // namespace

std::optional<std::string> clipboard_bitmap(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                            std::uint32_t height) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max() - kInfoHeader - kFileHeader;
  const std::uint64_t size = std::uint64_t{width} * height * 4;
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || size > kLargest ||
      rgba.size() != size) {
    return std::nullopt;
  }
  std::string bitmap;
  bitmap.reserve(kInfoHeader + size);
  put32(bitmap, kInfoHeader);
  put32(bitmap, width);
  put32(bitmap, height);  // positive: the bottom row comes first
  put16(bitmap, 1);       // planes
  put16(bitmap, 32);      // bits per pixel
  put32(bitmap, 0);       // no compression
  put32(bitmap, static_cast<std::uint32_t>(size));
  for (int i = 0; i < 4; ++i) put32(bitmap, 0);  // resolutions, colours used, important colours
  const std::size_t row = std::size_t{width} * 4;
  for (std::size_t y = height; y-- > 0;) {
    const std::uint8_t* pixel = rgba.data() + y * row;
    for (std::size_t x = 0; x < width; ++x, pixel += 4) {
      bitmap += static_cast<char>(pixel[2]);
      bitmap += static_cast<char>(pixel[1]);
      bitmap += static_cast<char>(pixel[0]);
      bitmap += static_cast<char>(pixel[3]);
    }
  }
  return bitmap;
}

std::string bmp_file(std::string_view bitmap) {
  std::string file;
  file.reserve(kFileHeader + bitmap.size());
  file += "BM";
  put32(file, static_cast<std::uint32_t>(kFileHeader + bitmap.size()));
  put32(file, 0);  // reserved
  put32(file, static_cast<std::uint32_t>(kFileHeader + kInfoHeader));
  file += bitmap;
  return file;
}

std::expected<void, std::string> copy_image_to_clipboard(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height,
                                                         std::optional<std::span<const std::uint8_t>> png) {
  ClipboardOffer offer;
  try {
    std::optional<std::string> bitmap = clipboard_bitmap(rgba, width, height);
    if (!bitmap) return std::unexpected("The picture’s pixels don’t match its size.");
    if (png) {
      offer.emplace_back("image/png",
                         std::make_shared<const std::string>(reinterpret_cast<const char*>(png->data()), png->size()));
    }
    offer.emplace_back("image/bmp", std::make_shared<const std::string>(bmp_file(*bitmap)));
  } catch (const std::bad_alloc&) {
    return std::unexpected("Couldn’t use the clipboard memory");
  }
  switch (claim_clipboard(std::move(offer))) {
    case ClaimOutcome::owned:
      return {};
    case ClaimOutcome::busy:
      return std::unexpected("The clipboard is busy. Try again.");
    case ClaimOutcome::no_display:
      break;
  }
  return std::unexpected(shell::system_error_display(kLibraryFailureCode, "No X display is available"));
}

}  // namespace fotarium::platform::window
