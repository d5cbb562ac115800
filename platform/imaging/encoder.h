// Writing pictures: a container's encoder fed with straight 8-bit RGBA, writing the
// pixel format nearest to the one asked.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "platform/imaging/bitmap.h"
#include "platform/imaging/decoder.h"
#include "platform/failure_code.h"

namespace fotarium::platform::imaging {

// The frame formats the program asks of encoders: 24-bit BGR, 32-bit RGBA and 32-bit
// BGRA (the byte order is the encoder's business; what matters is colour with or
// without alpha).
enum class PixelFormat { bgr24, rgba32, bgra32 };

// The format the container's encoder writes when `asked` is asked of it: JPEG has no
// alpha; PNG, TIFF and HEIF keep what is asked.
PixelFormat closest_pixel_format(ContainerFormat container, PixelFormat asked);

// Whether frames of this format carry alpha.
bool has_alpha(PixelFormat format);

// A whole picture file in memory. `rgba` holds size.width × size.height × 4 bytes.
// `quality` (0 … 1) is for JPEG (default 0.9) and HEIF (default: the encoder's own).
// A container without an encoder (every one but JPEG, PNG, TIFF and HEIF, or HEIF
// when libheif has no HEVC encoder) gives ENOTSUP; the encoders' own failures are
// library failures.
std::expected<std::string, FailureCode> encode_picture(ContainerFormat container, std::span<const std::uint8_t> rgba,
                                                   PictureSize size, PixelFormat pixel_format,
                                                   std::optional<float> quality);

}  // namespace fotarium::platform::imaging
