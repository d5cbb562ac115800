// JPEG through libturbojpeg: headers read from the file, the stream decoded whole or at
// 1/2, 1/4 or 1/8 of its size by DCT scaling, the EXIF thumbnail as the frame's
// thumbnail.
#include <turbojpeg.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

namespace {

constexpr std::array<int, 4> dct_denominators{1, 2, 4, 8};

// What the markers before the first scan say.
struct JpegHeader {
  PictureSize size;
  bool lossless = false;  // libjpeg-turbo 2.1 has no lossless decoding
  bool adobe = false;     // an APP14 "Adobe" segment: CMYK values are stored inverted
  std::uint64_t exif_offset = 0;  // the TIFF data of the first APP1 "Exif" segment
  std::uint32_t exif_length = 0;
};

std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

// Walks the markers from SOI to the first SOS. `read` fills a buffer with exactly the
// bytes at an offset or says false. Segments are skipped by their lengths, so a file's
// megabytes of scan data are never read.
template <typename ReadExact>
std::optional<JpegHeader> read_jpeg_header(ReadExact read) {
  std::uint8_t head[6];
  if (!read(0, head, 2) || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
  JpegHeader header;
  bool have_frame = false;
  std::uint64_t offset = 2;
  for (int markers = 0; markers < 100000; ++markers) {
    if (!read(offset, head, 2) || head[0] != 0xFF) return std::nullopt;
    std::uint8_t marker = head[1];
    if (marker == 0xFF) {  // fill byte
      offset += 1;
      continue;
    }
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      offset += 2;
      continue;
    }
    if (marker == 0xD9) return std::nullopt;  // the image ends before any scan
    if (!read(offset + 2, head, 2)) return std::nullopt;
    std::uint32_t length = be16(head);
    if (length < 2) return std::nullopt;
    std::uint64_t payload = offset + 4;
    std::uint32_t payload_length = length - 2;
    bool start_of_frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (start_of_frame && !have_frame) {
      if (payload_length < 6 || !read(payload, head, 6)) return std::nullopt;
      header.size = PictureSize{be16(head + 3), be16(head + 1)};
      header.lossless = marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
      have_frame = true;
    } else if (marker == 0xE1 && header.exif_length == 0 && payload_length > 6) {
      std::uint8_t tag[6];
      if (read(payload, tag, 6) && std::memcmp(tag, "Exif\0\0", 6) == 0) {
        header.exif_offset = payload + 6;
        header.exif_length = payload_length - 6;
      }
    } else if (marker == 0xEE && payload_length >= 5) {
      std::uint8_t tag[5];
      if (read(payload, tag, 5) && std::memcmp(tag, "Adobe", 5) == 0) header.adobe = true;
    } else if (marker == 0xDA) {
      if (!have_frame) return std::nullopt;
      return header;
    }
    offset = payload + payload_length;
  }
  return std::nullopt;
}

std::optional<JpegHeader> read_jpeg_header(std::span<const std::uint8_t> jpeg) {
  return read_jpeg_header([&](std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    if (offset > jpeg.size() || jpeg.size() - offset < count) return false;
    std::memcpy(into, jpeg.data() + offset, count);
    return true;
  });
}

std::optional<JpegHeader> read_jpeg_header(const PictureFile& file) {
  return read_jpeg_header([&](std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    auto got = file.read_at(offset, into, count);
    return got && *got == count;
  });
}

// Closes a TurboJPEG instance on every way out.
struct TurboJpeg {
  tjhandle handle;
  explicit TurboJpeg(tjhandle h) : handle(h) {}
  TurboJpeg(const TurboJpeg&) = delete;
  TurboJpeg& operator=(const TurboJpeg&) = delete;
  ~TurboJpeg() {
    if (handle != nullptr) tjDestroy(handle);
  }
};

PictureSize scaled_size(PictureSize size, int denominator) {
  tjscalingfactor factor{1, denominator};
  return PictureSize{static_cast<std::uint32_t>(TJSCALED(static_cast<int>(size.width), factor)),
                     static_cast<std::uint32_t>(TJSCALED(static_cast<int>(size.height), factor))};
}

// CMYK as libjpeg gives it, into RGB in place (no colour management). Adobe's writers
// store the values inverted, which makes R = C' × K' / 255.
void cmyk_to_rgba(Bitmap& bitmap, bool inverted) {
  std::uint8_t* p = bitmap.pixels.data();
  std::size_t count = bitmap.pixels.size() / 4;
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
    p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    p[3] = 255;
  }
}

// The JPEG thumbnail that IFD1 of an EXIF block points at (JPEGInterchangeFormat and
// JPEGInterchangeFormatLength), checked to lie inside the block.
std::optional<std::span<const std::uint8_t>> exif_thumbnail_bytes(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return std::nullopt;
  bool little = tiff[0] == 'I' && tiff[1] == 'I';
  bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!little && !big) return std::nullopt;
  auto u16 = [&](std::uint64_t at) -> std::optional<std::uint32_t> {
    if (at + 2 > tiff.size()) return std::nullopt;
    const std::uint8_t* p = tiff.data() + at;
    return little ? (std::uint32_t{p[1]} << 8 | p[0]) : (std::uint32_t{p[0]} << 8 | p[1]);
  };
  auto u32 = [&](std::uint64_t at) -> std::optional<std::uint32_t> {
    auto first = u16(at), second = u16(at + 2);
    if (!first || !second) return std::nullopt;
    return little ? (*second << 16 | *first) : (*first << 16 | *second);
  };
  if (u16(2) != 42u) return std::nullopt;
  auto ifd0 = u32(4);
  if (!ifd0) return std::nullopt;
  auto entries0 = u16(*ifd0);
  if (!entries0) return std::nullopt;
  auto ifd1 = u32(std::uint64_t{*ifd0} + 2 + 12 * std::uint64_t{*entries0});
  if (!ifd1 || *ifd1 == 0) return std::nullopt;
  auto entries1 = u16(*ifd1);
  if (!entries1) return std::nullopt;
  std::optional<std::uint32_t> start, length, compression;
  for (std::uint32_t i = 0; i < *entries1; ++i) {
    std::uint64_t entry = std::uint64_t{*ifd1} + 2 + 12 * std::uint64_t{i};
    auto tag = u16(entry), type = u16(entry + 2);
    if (!tag || !type) return std::nullopt;
    auto value = *type == 3 ? u16(entry + 8) : u32(entry + 8);
    if (*tag == 0x0201) start = value;
    if (*tag == 0x0202) length = value;
    if (*tag == 0x0103) compression = value;
  }
  if (compression && *compression != 6 && *compression != 7) return std::nullopt;
  if (!start || !length || *length == 0) return std::nullopt;
  if (std::uint64_t{*start} + *length > tiff.size()) return std::nullopt;
  return tiff.subspan(*start, *length);
}

class EmbeddedJpeg final : public BitmapSource {
 public:
  EmbeddedJpeg(std::vector<std::uint8_t> jpeg, PictureSize size) : jpeg_(std::move(jpeg)), size_(size) {}
  std::optional<PictureSize> size() const override { return size_; }
  std::expected<Bitmap, FailureCode> copy_pixels() override { return decompress_jpeg(jpeg_, 1); }

 private:
  std::vector<std::uint8_t> jpeg_;
  PictureSize size_;
};

class JpegDecoder final : public Decoder, public SourceTransform {
 public:
  JpegDecoder(std::shared_ptr<PictureFile> file, JpegHeader header) : file_(std::move(file)), header_(header) {}

  ContainerFormat container_format() const override { return ContainerFormat::jpeg; }
  PictureSize frame_size() const override { return header_.size; }
  std::expected<Bitmap, FailureCode> decode_frame() override { return decode_at(1); }
  SourceTransform* source_transform() override { return this; }

  std::expected<PictureSize, FailureCode> closest_size(PictureSize asked) override {
    for (int denominator : {8, 4, 2}) {
      PictureSize scaled = scaled_size(header_.size, denominator);
      if (scaled.width >= asked.width && scaled.height >= asked.height) return scaled;
    }
    return header_.size;
  }

  std::expected<Bitmap, FailureCode> copy_pixels_at(PictureSize size) override {
    for (int denominator : dct_denominators) {
      if (scaled_size(header_.size, denominator) == size) return decode_at(denominator);
    }
    return std::unexpected(failure_code_from_errno(EINVAL));
  }

  std::shared_ptr<BitmapSource> frame_thumbnail() override {
    if (header_.exif_length == 0) return nullptr;
    auto exif = file_->read_exactly(header_.exif_offset, header_.exif_length);
    if (!exif) return nullptr;
    auto thumbnail = exif_thumbnail_bytes(exif->span());
    if (!thumbnail) return nullptr;
    return embedded_jpeg_source(std::vector<std::uint8_t>(thumbnail->begin(), thumbnail->end()));
  }

 private:
  std::expected<Bitmap, FailureCode> decode_at(int denominator) {
    // Refused before the file's scan data is read.
    if (!within_pixel_budget(scaled_size(header_.size, denominator))) {
      return std::unexpected(too_many_pixels_code());
    }
    auto bytes = file_->read_all();
    if (!bytes) return std::unexpected(bytes.error());
    return decompress_jpeg(bytes->span(), denominator);
  }

  std::shared_ptr<PictureFile> file_;
  JpegHeader header_;
};

}  // namespace

std::expected<Bitmap, FailureCode> decompress_jpeg(std::span<const std::uint8_t> jpeg, int denominator) {
  if (jpeg.size() > max_whole_file_bytes) return std::unexpected(failure_code_from_errno(EFBIG));
  TurboJpeg decompressor(tjInitDecompress());
  if (decompressor.handle == nullptr) return std::unexpected(failure_code_from_errno(ENOMEM));
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  auto size = static_cast<unsigned long>(jpeg.size());
  if (tjDecompressHeader3(decompressor.handle, jpeg.data(), size, &width, &height, &subsampling, &colorspace) != 0 ||
      width <= 0 || height <= 0) {
    return std::unexpected(kLibraryFailureCode);
  }
  PictureSize scaled = scaled_size(PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)},
                                   denominator);
  auto bitmap = allocate_bitmap(scaled);
  if (!bitmap) return bitmap;
  bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  // A progressive stream with an absurd number of scans is refused rather than decoded
  // for minutes.
  int status = tjDecompress2(decompressor.handle, jpeg.data(), size, bitmap->pixels.data(),
                             static_cast<int>(scaled.width), static_cast<int>(scaled.width) * 4,
                             static_cast<int>(scaled.height), cmyk ? TJPF_CMYK : TJPF_RGBA, TJFLAG_LIMITSCANS);
  if (status != 0 && tjGetErrorCode(decompressor.handle) != TJERR_WARNING) {
    return std::unexpected(kLibraryFailureCode);
  }
  if (cmyk) {
    auto header = read_jpeg_header(jpeg);
    cmyk_to_rgba(*bitmap, header && header->adobe);
  }
  return bitmap;
}

std::optional<PictureSize> jpeg_stream_size(std::span<const std::uint8_t> jpeg) {
  TurboJpeg decompressor(tjInitDecompress());
  if (decompressor.handle == nullptr) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decompressor.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height,
                          &subsampling, &colorspace) != 0 ||
      width <= 0 || height <= 0) {
    return std::nullopt;
  }
  return PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::shared_ptr<BitmapSource> embedded_jpeg_source(std::vector<std::uint8_t> jpeg) {
  auto size = jpeg_stream_size(jpeg);
  if (!size) return nullptr;
  try {
    return std::make_shared<EmbeddedJpeg>(std::move(jpeg), *size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

DecoderResult open_jpeg(std::shared_ptr<PictureFile> file) {
  auto header = read_jpeg_header(*file);
  if (!header || header->lossless || header->size.width == 0 || header->size.height == 0) {
    return std::unexpected(kLibraryFailureCode);
  }
  return std::make_shared<JpegDecoder>(std::move(file), *header);
}

}  // namespace fotarium::platform::imaging
