// JPEG through libjpeg-turbo: headers read from the file, the stream decoded whole or at
// 1/2, 1/4 or 1/8 of its size by DCT scaling as it is read from the file (no copy of
// the file is held), the EXIF thumbnail as the frame's thumbnail. libjpeg reports
// errors by longjmp; each step that can jump lives in a function of its own whose
// locals need no destructors.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

namespace {

constexpr std::array<int, 4> dct_denominators{1, 2, 4, 8};

// The sampling factors of one component of a frame.
struct Sampling {
  std::uint32_t h = 1, v = 1;
};

// What libjpeg keeps of a stream that has more than one scan (progressive, or its
// components in scans of their own): the coefficients of the whole picture, 64 of two
// bytes for each 8 × 8 block of every component, in whole groups of blocks. Decoding
// at a reduced size does not make them fewer.
std::uint64_t whole_picture_coefficient_bytes(PictureSize size, std::span<const Sampling> components) {
  std::uint64_t h_max = 1, v_max = 1;
  for (const Sampling& c : components) {
    h_max = std::max<std::uint64_t>(h_max, c.h);
    v_max = std::max<std::uint64_t>(v_max, c.v);
  }
  auto blocks = [](std::uint64_t length, std::uint64_t factor, std::uint64_t largest) {
    std::uint64_t f = std::max<std::uint64_t>(factor, 1);
    std::uint64_t count = (length * f + largest * 8 - 1) / (largest * 8);
    return (count + f - 1) / f * f;
  };
  std::uint64_t total = 0;
  for (const Sampling& c : components) {
    total += blocks(size.width, c.h, h_max) * blocks(size.height, c.v, v_max) * 128;
  }
  return total;
}

// What the markers before the first scan say.
struct JpegHeader {
  PictureSize size;
  bool lossless = false;  // libjpeg-turbo 2.1 has no lossless decoding
  bool adobe = false;     // an APP14 "Adobe" segment: CMYK values are stored inverted
  std::uint64_t exif_offset = 0;  // the TIFF data of the first APP1 "Exif" segment
  std::uint32_t exif_length = 0;
  // The bytes of coefficients libjpeg keeps for the whole picture; 0 for a stream of
  // one scan, which it decodes a few rows at a time.
  std::uint64_t coefficient_bytes = 0;
};

// More bytes of coefficients than a picture of the whole budget takes in RGBA are
// refused: decoding at a reduced size needs them all the same.
bool coefficients_within_budget(std::uint64_t bytes) { return bytes <= max_picture_pixels * 4; }

// Walks the markers from SOI to the first SOS. `read` fills a buffer with exactly the
// bytes at an offset or says false. Segments are skipped by their lengths, so a file's
// megabytes of scan data are never read.
template <typename ReadExact>
std::optional<JpegHeader> read_jpeg_header(ReadExact read) {
  std::uint8_t head[6];
  if (!read(0, head, 2) || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
  JpegHeader header;
  bool have_frame = false;
  bool progressive = false;
  std::vector<Sampling> components;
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
    std::uint32_t length = read_be16(head, 0).value_or(0);
    if (length < 2) return std::nullopt;
    std::uint64_t payload = offset + 4;
    std::uint32_t payload_length = length - 2;
    bool start_of_frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (start_of_frame && !have_frame) {
      if (payload_length < 6 || !read(payload, head, 6)) return std::nullopt;
      header.size = PictureSize{read_be16(head, 3).value_or(0), read_be16(head, 1).value_or(0)};
      header.lossless = marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
      progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      std::uint32_t count = head[5];
      if (payload_length < 6 + 3 * count) return std::nullopt;
      for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t component[3];
        if (!read(payload + 6 + 3 * i, component, 3)) return std::nullopt;
        components.push_back(Sampling{std::uint32_t{component[1]} >> 4, component[1] & 0x0Fu});
      }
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
      if (!have_frame || payload_length < 1 || !read(payload, head, 1)) return std::nullopt;
      if (progressive || head[0] < components.size()) {
        header.coefficient_bytes = whole_picture_coefficient_bytes(header.size, components);
      }
      return header;
    }
    offset = payload + payload_length;
  }
  return std::nullopt;
}

std::optional<JpegHeader> read_jpeg_header(const PictureFile& file) {
  return read_jpeg_header([&](std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    auto got = file.read_at(offset, into, count);
    return got && *got == count;
  });
}

// Coefficients of a progressive stream are buffered whole; libjpeg refuses to keep more
// than this rather than asking for any amount a damaged header implies.
constexpr long max_decoder_memory = 2L << 30;
// A progressive stream with an absurd number of scans is refused rather than decoded
// for minutes.
constexpr int max_scans = 500;
constexpr std::size_t read_chunk = 64 * 1024;

struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jump_on_error(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void ignore_message(j_common_ptr) {}

void limit_scans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > max_scans) jump_on_error(info);
}

// The file read in chunks as libjpeg asks for them; segments it skips are not read.
struct FileSource {
  jpeg_source_mgr manager;
  const PictureFile* file;
  std::uint64_t offset;
  std::array<JOCTET, read_chunk> buffer;
};

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<FileSource*>(info->src);
  auto got = source->file->read_at(source->offset, source->buffer.data(), source->buffer.size());
  if (!got || *got == 0) {
    // A file cut short ends as if its end marker came here: libjpeg gives what it has
    // read, the rest grey.
    static const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};
    source->manager.next_input_byte = end_of_image;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
  }
  source->offset += *got;
  source->manager.next_input_byte = source->buffer.data();
  source->manager.bytes_in_buffer = *got;
  return TRUE;
}

void skip_input_data(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<FileSource*>(info->src);
  if (count <= 0) return;
  auto skip = static_cast<std::size_t>(count);
  if (skip <= source->manager.bytes_in_buffer) {
    source->manager.next_input_byte += skip;
    source->manager.bytes_in_buffer -= skip;
    return;
  }
  source->offset += skip - source->manager.bytes_in_buffer;
  source->manager.bytes_in_buffer = 0;
}

// A libjpeg decompressor and what it reads from, released on every way out.
struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorManager error{};
  jpeg_progress_mgr progress{};
  std::unique_ptr<FileSource> file_source;
  bool created = false;
  Decompressor() = default;
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

// Creates the decompressor over its input, reads the header and sets the output up:
// RGBA (CMYK for CMYK streams) at 1/`denominator`. False when libjpeg gave up.
bool read_header(Decompressor& d, std::span<const std::uint8_t> memory, int denominator) {
  d.info.err = jpeg_std_error(&d.error.manager);
  d.error.manager.error_exit = jump_on_error;
  d.error.manager.output_message = ignore_message;
  if (setjmp(d.error.jump)) return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  d.info.mem->max_memory_to_use = max_decoder_memory;
  d.progress.progress_monitor = limit_scans;
  d.info.progress = &d.progress;
  if (d.file_source) {
    d.file_source->manager = jpeg_source_mgr{nullptr, 0, init_source, fill_input_buffer, skip_input_data,
                                             jpeg_resync_to_restart, term_source};
    d.info.src = &d.file_source->manager;
  } else {
    jpeg_mem_src(&d.info, memory.data(), static_cast<unsigned long>(memory.size()));
  }
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
  bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  d.info.scale_num = 1;
  d.info.scale_denom = static_cast<unsigned>(denominator);
  jpeg_calc_output_dimensions(&d.info);
  return d.info.output_components == 4;
}

// Decodes every row into `pixels` (the output size, four bytes a pixel). Corrupt data
// that libjpeg gets past with a warning still gives the picture as far as it could be
// read.
bool read_rows(Decompressor& d, std::uint8_t* pixels) {
  if (setjmp(d.error.jump)) return false;
  jpeg_start_decompress(&d.info);
  std::size_t stride = std::size_t{d.info.output_width} * 4;
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = pixels + d.info.output_scanline * stride;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
  }
  // What follows the last row (more markers, trailing data) is not needed.
  jpeg_abort_decompress(&d.info);
  return true;
}

std::expected<Bitmap, FailureCode> decompress(Decompressor& d, std::span<const std::uint8_t> memory,
                                              int denominator);

// A side at 1/`denominator`, rounded up as libjpeg's DCT scaling does.
PictureSize scaled_size(PictureSize size, int denominator) {
  auto d = static_cast<std::uint32_t>(denominator);
  return PictureSize{(size.width + d - 1) / d, (size.height + d - 1) / d};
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
  const ByteOrder order = little ? ByteOrder::little : ByteOrder::big;
  auto u16 = [&](std::uint64_t at) -> std::optional<std::uint32_t> { return read_uint<std::uint16_t>(tiff, at, order); };
  auto u32 = [&](std::uint64_t at) { return read_uint<std::uint32_t>(tiff, at, order); };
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
  std::expected<Bitmap, FailureCode> copy_pixels_covering(PictureSize target) override {
    for (int denominator : {8, 4, 2}) {
      PictureSize scaled = scaled_size(size_, denominator);
      if (scaled.width >= target.width && scaled.height >= target.height) return decompress_jpeg(jpeg_, denominator);
    }
    return copy_pixels();
  }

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
  std::uint64_t working_pixels(PictureSize) const override { return (header_.coefficient_bytes + 3) / 4; }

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
    // The picture's own size does not count, only what decoding at this scale holds:
    // the bitmap it gives, and the coefficients of a stream of several scans (refused
    // before the file's scan data is read).
    if (!within_pixel_budget(scaled_size(header_.size, denominator)) ||
        !coefficients_within_budget(header_.coefficient_bytes)) {
      return std::unexpected(too_many_pixels_code());
    }
    Decompressor decompressor;
    try {
      decompressor.file_source = std::make_unique<FileSource>();
    } catch (const std::bad_alloc&) {
      return std::unexpected(failure_code_from_errno(ENOMEM));
    }
    decompressor.file_source->file = file_.get();
    decompressor.file_source->offset = 0;
    return decompress(decompressor, {}, denominator);
  }

  std::shared_ptr<PictureFile> file_;
  JpegHeader header_;
};

}  // namespace

namespace {

std::expected<Bitmap, FailureCode> decompress(Decompressor& d, std::span<const std::uint8_t> memory,
                                              int denominator) {
  if (!read_header(d, memory, denominator)) return std::unexpected(kLibraryFailureCode);
  if (d.info.progressive_mode || d.info.comps_in_scan < d.info.num_components) {
    std::vector<Sampling> components;
    for (int i = 0; i < d.info.num_components; ++i) {
      components.push_back(Sampling{static_cast<std::uint32_t>(d.info.comp_info[i].h_samp_factor),
                                    static_cast<std::uint32_t>(d.info.comp_info[i].v_samp_factor)});
    }
    PictureSize stored{d.info.image_width, d.info.image_height};
    if (!coefficients_within_budget(whole_picture_coefficient_bytes(stored, components))) {
      return std::unexpected(too_many_pixels_code());
    }
  }
  auto bitmap = allocate_bitmap(PictureSize{d.info.output_width, d.info.output_height});
  if (!bitmap) return bitmap;
  if (!read_rows(d, bitmap->pixels.data())) return std::unexpected(kLibraryFailureCode);
  if (d.info.out_color_space == JCS_CMYK) cmyk_to_rgba(*bitmap, d.info.saw_Adobe_marker);
  return bitmap;
}

}  // namespace

std::expected<Bitmap, FailureCode> decompress_jpeg(std::span<const std::uint8_t> jpeg, int denominator) {
  Decompressor decompressor;
  return decompress(decompressor, jpeg, denominator);
}

std::optional<PictureSize> jpeg_stream_size(std::span<const std::uint8_t> jpeg) {
  Decompressor decompressor;
  if (!read_header(decompressor, jpeg, 1)) return std::nullopt;
  if (decompressor.info.image_width == 0 || decompressor.info.image_height == 0) return std::nullopt;
  return PictureSize{decompressor.info.image_width, decompressor.info.image_height};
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
