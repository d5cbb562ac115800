// BMP files: the file header, then a device-independent bitmap (dib.h), read from the
// file a row (or a run) at a time.
#include <algorithm>

#include "platform/byte_reader.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/row_reducer.h"
#include "platform/imaging/dib.h"

namespace fotarium::platform::imaging {

namespace {

constexpr std::size_t file_header_size = 14;
constexpr std::size_t largest_info_header = 124;

class BmpDecoder final : public Decoder {
 public:
  BmpDecoder(std::shared_ptr<PictureFile> file, DibInfo info, std::uint64_t pixels_offset)
      : file_(std::move(file)), info_(info), pixels_offset_(pixels_offset) {}

  ContainerFormat container_format() const override { return ContainerFormat::bmp; }
  PictureSize frame_size() const override { return info_.size; }
  bool reads_rows() const override { return true; }
  // A stored row (up to 4 bytes a pixel) and the same row in RGBA.
  std::uint64_t row_working_pixels() const override { return std::uint64_t{info_.size.width} * 2; }
  std::uint64_t working_pixels(PictureSize) const override { return row_working_pixels(); }

  std::expected<void, FailureCode> read_rows(RowSink& sink) override {
    return read_dib_rows(DibBytes(*file_, file_header_size), pixels_offset_, info_, false, sink);
  }

  std::expected<Bitmap, FailureCode> decode_frame() override { return decode_rows_whole(*this); }

 private:
  std::shared_ptr<PictureFile> file_;
  DibInfo info_;
  std::uint64_t pixels_offset_;  // from the start of the DIB header
};

}  // namespace

DecoderResult open_bmp(std::shared_ptr<PictureFile> file) {
  std::uint8_t head[file_header_size + largest_info_header + 16];
  auto got = file->read_at(0, head, sizeof head);
  if (!got) return std::unexpected(got.error());
  if (*got < file_header_size + 12 || head[0] != 'B' || head[1] != 'M') return std::unexpected(kLibraryFailureCode);
  auto info = read_dib_info(std::span<const std::uint8_t>(head + file_header_size, *got - file_header_size), false);
  if (!info) return std::unexpected(kLibraryFailureCode);
  // The pixels start where the file header says; writers that leave that 0 put them
  // right after the colour tables.
  std::uint64_t declared = read_le32(std::span<const std::uint8_t>(head, *got), 10).value_or(0);
  std::uint64_t pixels = declared >= file_header_size + info->end_of_tables ? declared - file_header_size
                                                                           : info->end_of_tables;
  return std::make_shared<BmpDecoder>(std::move(file), *info, pixels);
}

}  // namespace fotarium::platform::imaging
