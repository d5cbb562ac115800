// The codecs behind the factory, one per library. Each opener reads only the headers
// it needs and fails when the file is not its format or is damaged there; decoding reads
// the rest. Not for use outside the imaging layer.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/imaging/bitmap.h"
#include "platform/imaging/decoder.h"
#include "platform/failure_code.h"
#include "platform/imaging/picture_file.h"

namespace fotarium::platform::imaging {

using DecoderResult = std::expected<std::shared_ptr<Decoder>, FailureCode>;

DecoderResult open_jpeg(std::shared_ptr<PictureFile> file);
DecoderResult open_png(std::shared_ptr<PictureFile> file);
DecoderResult open_gif(std::shared_ptr<PictureFile> file);
DecoderResult open_bmp(std::shared_ptr<PictureFile> file);
DecoderResult open_ico(std::shared_ptr<PictureFile> file);
DecoderResult open_tiff(std::shared_ptr<PictureFile> file);
DecoderResult open_webp(std::shared_ptr<PictureFile> file);
DecoderResult open_heif(std::shared_ptr<PictureFile> file);
DecoderResult open_raw(std::shared_ptr<PictureFile> file);

// A JPEG stream in memory decoded at 1/`denominator` of its size (1, 2, 4 or 8), CMYK
// streams included. Corrupt data that libjpeg gets past with a warning still gives the
// picture (as far as it could be read); errors give a library failure.
std::expected<Bitmap, FailureCode> decompress_jpeg(std::span<const std::uint8_t> jpeg, int denominator);

// The size a JPEG stream in memory declares, or nothing when its header cannot be read.
std::optional<PictureSize> jpeg_stream_size(std::span<const std::uint8_t> jpeg);

// A JPEG stream embedded in a picture file (an EXIF thumbnail, a RAW file's preview) as
// a source decoded when its pixels are asked for; nothing when its header cannot be read.
std::shared_ptr<BitmapSource> embedded_jpeg_source(std::vector<std::uint8_t> jpeg);

// A PNG stream in memory decoded to RGBA (the PNG file codec and icons use it).
std::expected<Bitmap, FailureCode> decompress_png(std::span<const std::uint8_t> png);
// The size in a PNG stream's header, or nothing when it is not one.
std::optional<PictureSize> png_stream_size(std::span<const std::uint8_t> png);

// libtiff's process-wide message handlers, which print to the standard error output,
// are turned off once; each open file reports through handlers of its own.
void silence_tiff_messages();

// Encoders: whole files in memory from straight RGBA pixels (`rgba` holds
// size.width × size.height × 4 bytes).
std::expected<std::string, FailureCode> encode_jpeg(std::span<const std::uint8_t> rgba, PictureSize size, int quality);
std::expected<std::string, FailureCode> encode_png(std::span<const std::uint8_t> rgba, PictureSize size, bool alpha);
std::expected<std::string, FailureCode> encode_tiff(std::span<const std::uint8_t> rgba, PictureSize size, bool alpha);
std::expected<std::string, FailureCode> encode_heif(std::span<const std::uint8_t> rgba, PictureSize size, bool alpha,
                                                std::optional<int> quality);

}  // namespace fotarium::platform::imaging
