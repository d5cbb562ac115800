// Putting a picture on the clipboard: as a device-independent bitmap (the 40-byte header and
// the rows bottom first, blue, green, red and alpha, the alpha kept), offered as image/bmp
// (a BMP file: that bitmap behind the 14-byte file header), and, when the caller has one, as
// the bytes of a PNG file, offered unchanged as image/png. The program's clipboard owner
// (platform/window/clipboard_owner.h) serves both until another program takes the clipboard.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fotarium::platform::window {

// The bitmap of RGBA rows (top row first, exactly width × height × 4 bytes); none when the
// pixels do not fill that size or the size does not fit the header's fields.
std::optional<std::string> clipboard_bitmap(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                            std::uint32_t height);

// A BMP file holding the bitmap.
std::string bmp_file(std::string_view bitmap);

// Puts the picture on the clipboard. Fails with "The clipboard is busy. Try again." when
// another program keeps the clipboard, "Couldn’t use the clipboard memory" when the copies
// cannot be made, "The picture’s pixels don’t match its size." for pixels that do not fill
// the size given, and the system's text in its display form when there is no display.
std::expected<void, std::string> copy_image_to_clipboard(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height,
                                                         std::optional<std::span<const std::uint8_t>> png);

}  // namespace fotarium::platform::window
