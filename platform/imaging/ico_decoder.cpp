// Icons: the first image of the icon directory, a PNG stream or a device-independent
// bitmap with its AND mask.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/dib.h"

namespace fotarium::platform::imaging {

namespace {

// Where the first image lies in the file.
struct IconEntry {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// The first image as the icon directory places it, its size read from its own header
// (the directory's one-byte sizes cannot say above 256).
struct FirstImage {
  IconEntry entry;
  bool png = false;
  DibInfo dib;
  PictureSize size;
};

std::optional<FirstImage> read_first_image(const PictureFile& file) {
  std::uint8_t directory[22];
  auto got = file.read_at(0, directory, sizeof directory);
  if (!got) return std::nullopt;
  // Reserved 0, type 1 (an icon), at least one image; the first one's length and offset.
  const std::span<const std::uint8_t> fields(directory, *got);
  auto reserved = read_le16(fields, 0), type = read_le16(fields, 2), count = read_le16(fields, 4);
  auto length = read_le32(fields, 14), offset = read_le32(fields, 18);
  if (!offset || reserved != 0 || type != 1 || count == 0) return std::nullopt;
  FirstImage image;
  image.entry = IconEntry{*offset, *length};
  if (image.entry.length < 12 || image.entry.offset + image.entry.length > file.size()) return std::nullopt;
  std::uint8_t head[128];
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, image.entry.length));
  got = file.read_at(image.entry.offset, head, want);
  if (!got || *got < want) return std::nullopt;
  std::span<const std::uint8_t> header(head, want);
  if (auto size = png_stream_size(header)) {
    image.png = true;
    image.size = *size;
    return image;
  }
  auto dib = read_dib_info(header, true);
  if (!dib) return std::nullopt;
  image.dib = *dib;
  image.size = dib->size;
  return image;
}

class IcoDecoder final : public Decoder {
 public:
  IcoDecoder(std::shared_ptr<PictureFile> file, FirstImage image) : file_(std::move(file)), image_(image) {}

  ContainerFormat container_format() const override { return ContainerFormat::ico; }
  PictureSize frame_size() const override { return image_.size; }
  // The image is decoded from memory.
  std::uint64_t working_pixels(PictureSize) const override { return image_.entry.length / 4 + 1; }

  std::expected<Bitmap, FailureCode> decode_frame() override {
    if (!within_pixel_budget(image_.size)) return std::unexpected(too_many_pixels_code());
    if (image_.entry.length > max_whole_file_bytes) return std::unexpected(failure_code_from_errno(EFBIG));
    auto bytes = file_->read_exactly(image_.entry.offset, static_cast<std::size_t>(image_.entry.length));
    if (!bytes) return std::unexpected(bytes.error());
    if (image_.png) return decompress_png(bytes->span());
    auto sink = BitmapSink::make(image_.size);
    if (!sink) return std::unexpected(sink.error());
    DibBytes dib(bytes->span());
    if (auto read = read_dib_rows(dib, image_.dib.end_of_tables, image_.dib, true, *sink); !read) {
      return std::unexpected(read.error());
    }
    Bitmap bitmap = sink->take();
    icon_alpha_from_mask(dib, image_.dib.end_of_tables, image_.dib, bitmap);
    return bitmap;
  }

 private:
  std::shared_ptr<PictureFile> file_;
  FirstImage image_;
};

}  // namespace

DecoderResult open_ico(std::shared_ptr<PictureFile> file) {
  auto image = read_first_image(*file);
  if (!image) return std::unexpected(kLibraryFailureCode);
  return std::make_shared<IcoDecoder>(std::move(file), *image);
}

}  // namespace fotarium::platform::imaging
