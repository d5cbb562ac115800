// An opened picture file: its container format, its first frame and what the codec can
// do with it besides decoding it whole (decode it smaller, give embedded previews).
#pragma once

#include <cerrno>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "platform/imaging/bitmap.h"
#include "platform/imaging/row_sink.h"
#include "platform/failure_code.h"

namespace fotarium::platform::imaging {

// The kinds of picture container the program tells apart. `unknown` stands for a
// decoder that cannot name its container; `wmp` (JPEG XR) and `dds` are named by the
// program but no installed codec reads them.
enum class ContainerFormat { unknown, jpeg, png, gif, bmp, ico, tiff, webp, heif, wmp, dds, raw };

// Decoding at a reduced size natively, far cheaper than decoding whole and shrinking:
// JPEG's DCT scaling (1/2, 1/4, 1/8), LibRaw's half-size RAW decoding, WebP's scaled
// decoding.
class SourceTransform {
 public:
  virtual ~SourceTransform() = default;
  // The size nearest to `asked`, at or above it where possible, that the codec can
  // decode at; the frame's own size when it can do nothing smaller that is large enough.
  virtual std::expected<PictureSize, FailureCode> closest_size(PictureSize asked) = 0;
  // The first frame decoded at `size`, a size closest_size gave. Another size gives
  // EINVAL.
  virtual std::expected<Bitmap, FailureCode> copy_pixels_at(PictureSize size) = 0;
};

class Decoder {
 public:
  virtual ~Decoder() = default;

  virtual ContainerFormat container_format() const = 0;
  // The first frame's stored size (before any orientation), both sides at least 1.
  virtual PictureSize frame_size() const = 0;
  // The first frame decoded at its stored size.
  virtual std::expected<Bitmap, FailureCode> decode_frame() = 0;
  // The first frame's reduced decoding, or nothing when the codec has none.
  virtual SourceTransform* source_transform() { return nullptr; }

  // Whether read_rows can decode this file's first frame: codecs whose pictures come
  // row by row (PNG, GIF, BMP, TIFF in most of its layouts) hand the rows over as they
  // are decoded, holding no more than a few of them.
  virtual bool reads_rows() const { return false; }
  // The first frame at its stored size, row by row into `sink` (row_sink.h); without
  // reads_rows, ENOTSUP. A damaged file may fail after some rows have been given.
  virtual std::expected<void, FailureCode> read_rows(RowSink&) {
    return std::unexpected(failure_code_from_errno(ENOTSUP));
  }

  // What the codec holds while it decodes besides the bitmap it gives, in pixels' worth
  // (4 bytes each): decoding the frame or its reduced decoding at `size` (a progressive
  // JPEG's coefficients of the whole picture, a RAW file's sensor data, the whole file
  // of codecs that decode from memory), and reading rows (a few rows of the picture).
  virtual std::uint64_t working_pixels(PictureSize) const { return 0; }
  virtual std::uint64_t row_working_pixels() const { return 0; }

  // Embedded pictures, each nothing when the file has none: the first frame's thumbnail
  // (a JPEG's EXIF thumbnail, a HEIF image's thumbnail), the file's preview (a RAW
  // file's embedded JPEG) and the file's own thumbnail.
  virtual std::shared_ptr<BitmapSource> frame_thumbnail() { return nullptr; }
  virtual std::shared_ptr<BitmapSource> preview() { return nullptr; }
  virtual std::shared_ptr<BitmapSource> thumbnail() { return nullptr; }
};

// The first frame of an opened picture, as a source of pixels that keeps its decoder.
class Frame final : public BitmapSource {
 public:
  explicit Frame(std::shared_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}

  std::optional<PictureSize> size() const override { return decoder_->frame_size(); }
  std::expected<Bitmap, FailureCode> copy_pixels() override { return decoder_->decode_frame(); }

  SourceTransform* source_transform() { return decoder_->source_transform(); }
  std::shared_ptr<BitmapSource> thumbnail() { return decoder_->frame_thumbnail(); }

 private:
  std::shared_ptr<Decoder> decoder_;
};

}  // namespace fotarium::platform::imaging
