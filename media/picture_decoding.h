// Picture decoding: opening a picture file, the one sentence that says why a file
// cannot be opened, and the first frame decoded into straight RGBA at the size asked
// for, turned upright. Codecs come from the imaging layer (platform/imaging), which
// stands in for the system imaging component the program was designed around; each
// thread uses its own factory and keeps what it opens to itself.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "media/image.h"
#include "platform/imaging/bitmap.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/factory.h"

namespace fotarium::media {

using platform::imaging::ContainerFormat;

// An opened picture file; the file stays open until the picture is dropped.
struct WicPicture {
  std::shared_ptr<platform::imaging::Decoder> decoder;
  std::shared_ptr<platform::imaging::Frame> frame;  // the first frame
  ContainerFormat container_format = ContainerFormat::unknown;
  std::uint32_t width = 0;   // the frame's stored size, both at least 1
  std::uint32_t height = 0;
  std::uint32_t orientation = 1;  // EXIF orientation 1 … 8
};

// The size asked of decoding: the frame's own size, or fitted so that the longest side
// is at most `n` pixels (0: the frame's own size). Decoding never enlarges.
struct DecodeSize {
  enum class Kind : std::uint8_t { Full, Fit };
  Kind kind = Kind::Full;
  std::uint32_t n = 0;

  static constexpr DecodeSize full() { return DecodeSize{}; }
  static constexpr DecodeSize fit(std::uint32_t longest_side) { return DecodeSize{Kind::Fit, longest_side}; }
};

// The camera RAW extensions whose codec the program names in its advice.
inline constexpr std::array<std::string_view, 30> CODEC_RAW_EXTENSIONS = {
    "3fr", "ari", "arw", "bay", "cr2", "cr3", "crw", "dcr", "dng", "erf", "fff", "iiq", "k25", "kdc", "mef",
    "mos", "mrw", "nef", "nrw", "orf", "ori", "pef", "raf", "raw", "rw2", "rwl", "sr2", "srf", "srw", "x3f"};

// The calling thread's imaging factory, made on first use and kept in the thread's slot
// of codec objects until its media runtime guard ends. Without a started runtime:
// "Windows Imaging Component couldn’t start; call init_thread first (0x00000000)".
std::expected<platform::imaging::Factory*, std::string> wic_factory();

// Opens a picture file: its decoder, first frame, container format, stored size and
// orientation. A file that cannot be opened, or whose first frame has no size, gives
// `picture_open_failure_message`.
std::expected<WicPicture, std::string> wic_open_picture(const std::filesystem::path& path);

// The sentence for a picture file that cannot be opened: by its extension, advice to
// install the codec for HEIC, AVIF, WebP and camera RAW files when this build lacks it,
// and a sentence for JPEG XL, which it always lacks; else "This file can’t be read as a
// picture." for a file that is there (damaged files included) and "This file can’t be
// found." for one that is not.
std::string picture_open_failure_message(const std::filesystem::path& path);

// The first frame as RGBA at the size asked, turned upright. With `allow_previews`
// (thumbnails only) an embedded preview that is large enough and of the same shape is
// decoded instead. What is decoded (after reduced decoding) must be within the pixel
// budget (bitmap.h); every decode holds what it needs of the process's picture budget
// (pixel_budget.h) while it runs, waiting its turn when other threads hold too much.
// Decoding failures: "This picture couldn’t be decoded ({code})."
std::expected<RgbaImage, std::string> wic_decode_frame(const WicPicture& picture, DecodeSize size,
                                                       bool allow_previews);

// Opens and decodes a picture file without previews.
std::expected<RgbaImage, std::string> decode_picture_file(const std::filesystem::path& path, DecodeSize size);

// The first frame decoded natively at 1/8, 1/4 or 1/2 of its size, the smallest of those
// that still covers target_width × target_height; for codecs without such scales that
// give their rows one by one (PNG, GIF, BMP, TIFF), the rows shrunk by a whole factor
// as they are decoded, to twice the target or more where the picture allows, so that
// memory follows the target and not the picture. Nothing when the codec can do
// neither, when the picture is less than twice the target, or when decoding fails.
std::shared_ptr<platform::imaging::BitmapSource> wic_decode_reduced(platform::imaging::Factory& factory,
                                                                    const WicPicture& picture,
                                                                    std::uint32_t target_width,
                                                                    std::uint32_t target_height);

// The width and height of a bitmap source; nothing when it cannot tell or a side is 0.
std::optional<platform::imaging::PictureSize> wic_source_size(const platform::imaging::BitmapSource& source);

// The image turned upright from EXIF orientation 2 … 8 (mirrored, turned or both); any
// other value gives a copy.
RgbaImage apply_orientation(const RgbaImage& image, std::uint32_t orientation);

}  // namespace fotarium::media
