// Picture encoding: every picture file the program writes (thumbnail cache, exports,
// copies, uploads, test pictures) goes through wic_save_picture.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "media/image.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/encoder.h"

namespace fotarium::media {

using platform::imaging::PixelFormat;

// Encodes the image with the container's encoder (JPEG, PNG, TIFF or HEIF), asking it
// for `pixel_format` (JPEG writes 24-bit colour without alpha; PNG, TIFF and HEIF keep
// alpha when asked), and `quality` (clamped to 0 … 1) when given. The file is written
// whole beside the target and renamed over it, so a failure never leaves a damaged file
// or loses the one that was there. A path that is a symbolic link saves to the file the
// link names (beside that file); the link stays as it was.
// Errors: "The picture to save is empty." (no pixels, or not width × height × 4 bytes;
// nothing touched), the factory's error, "The picture couldn’t be saved ({code})."
std::expected<void, std::string> wic_save_picture(const RgbaImage& image, const std::filesystem::path& path,
                                                  platform::imaging::ContainerFormat container_format,
                                                  PixelFormat pixel_format, std::optional<float> quality);

}  // namespace fotarium::media
