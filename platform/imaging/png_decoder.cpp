// PNG through libpng: every colour type and depth (palette, grey, 16-bit, transparency
// chunks) read as straight 8-bit RGBA, row by row as the file is read (interlaced
// pictures pass by pass), so the file is never held whole and the rows can be shrunk as
// they come. libpng reports errors by longjmp; each step that can jump lives in a
// function of its own whose locals need no destructors.
#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/row_reducer.h"

namespace fotarium::platform::imaging {

namespace {

constexpr std::size_t read_chunk = 64 * 1024;

// The ancillary chunks of any length that decoding has no use for, each name followed by
// a NUL as libpng wants them.
constexpr png_byte unused_chunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0eXIf\0sPLT\0pCAL\0sCAL\0hIST";

// The stream libpng reads: a stream in memory, or a file read in chunks as libpng asks
// for its bytes.
struct PngInput {
  std::span<const std::uint8_t> memory;
  const PictureFile* file = nullptr;
  std::uint64_t offset = 0;  // of the next byte to hand over
  std::unique_ptr<std::array<std::uint8_t, read_chunk>> buffer;
  std::size_t buffered = 0, used = 0;
};

// Fills `out` with exactly `count` bytes; false at the end of the stream.
bool take_bytes(PngInput& input, std::uint8_t* out, std::size_t count) {
  if (input.file == nullptr) {
    if (input.memory.size() - input.offset < count) return false;
    std::memcpy(out, input.memory.data() + input.offset, count);
    input.offset += count;
    return true;
  }
  while (count > 0) {
    if (input.used == input.buffered) {
      auto got = input.file->read_at(input.offset, input.buffer->data(), input.buffer->size());
      if (!got || *got == 0) return false;
      input.offset += *got;
      input.buffered = *got;
      input.used = 0;
    }
    std::size_t part = std::min(count, input.buffered - input.used);
    std::memcpy(out, input.buffer->data() + input.used, part);
    input.used += part;
    out += part;
    count -= part;
  }
  return true;
}

void read_from_input(png_structp png, png_bytep out, png_size_t count) {
  if (!take_bytes(*static_cast<PngInput*>(png_get_io_ptr(png)), out, count)) png_error(png, "truncated");
}

[[noreturn]] void jump_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

// The read structures, freed on every way out.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngInput input;
  PngReader() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_error, ignore_warning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() {
    if (png != nullptr) png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  }
};

// Reads the header and sets up every conversion to 8-bit RGBA; false when libpng
// gave up. Interlaced pictures are read pass by pass (no interlace handling by libpng,
// which would need the whole picture).
bool read_header_as_rgba(PngReader& reader, png_uint_32* width, png_uint_32* height, bool* interlaced) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_set_read_fn(reader.png, &reader.input, read_from_input);
  // libpng allocates a text chunk (and profiles, EXIF, palettes of suggestions) as long
  // as its length claims before reading it: a file of a few bytes could claim
  // gigabytes. Decoding needs none of them (metadata is read elsewhere), so they are
  // skipped unread.
  png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, unused_chunks,
                              static_cast<int>(sizeof unused_chunks / 5));
  png_read_info(reader.png, reader.info);
  int bit_depth = 0, color_type = 0, interlace = 0;
  png_get_IHDR(reader.png, reader.info, width, height, &bit_depth, &color_type, &interlace, nullptr, nullptr);
  png_set_expand(reader.png);
  if (bit_depth == 16) png_set_scale_16(reader.png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(reader.png);
  png_set_add_alpha(reader.png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(reader.png, reader.info);
  *interlaced = interlace == PNG_INTERLACE_ADAM7;
  return png_get_rowbytes(reader.png, reader.info) == png_size_t{*width} * 4;
}

// Every row into the sink: in order, or the seven passes of an interlaced picture, each
// row of a pass holding every so many pixels of a row of the picture.
bool read_rows_into(PngReader& reader, png_uint_32 width, png_uint_32 height, bool interlaced, std::uint8_t* row,
                    RowSink& sink) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  if (!interlaced) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(reader.png, row, nullptr);
      sink.put_row(y, row, width);
    }
    return true;
  }
  for (int pass = 0; pass < 7; ++pass) {
    // libpng skips the passes that hold no pixel of a small picture.
    png_uint_32 columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
    if (columns == 0 || rows == 0) continue;
    for (png_uint_32 j = 0; j < rows; ++j) {
      png_read_row(reader.png, row, nullptr);
      sink.put(PNG_ROW_FROM_PASS_ROW(j, pass), PNG_PASS_START_COL(pass), 1u << PNG_PASS_COL_SHIFT(pass), row,
               columns);
    }
  }
  return true;
}

// The stream's rows into the sink; a damaged stream fails after the rows it gave.
std::expected<void, FailureCode> read_png(PngInput input, PictureSize expected, RowSink& sink) {
  PngReader reader;
  if (reader.info == nullptr) return std::unexpected(failure_code_from_errno(ENOMEM));
  reader.input = std::move(input);
  png_uint_32 width = 0, height = 0;
  bool interlaced = false;
  if (!read_header_as_rgba(reader, &width, &height, &interlaced)) return std::unexpected(kLibraryFailureCode);
  if (PictureSize{width, height} != expected) return std::unexpected(kLibraryFailureCode);
  std::vector<std::uint8_t> row;
  try {
    row.resize(std::size_t{width} * 4);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
  if (!read_rows_into(reader, width, height, interlaced, row.data(), sink)) return std::unexpected(kLibraryFailureCode);
  return {};
}

class PngDecoder final : public Decoder {
 public:
  PngDecoder(std::shared_ptr<PictureFile> file, PictureSize size) : file_(std::move(file)), size_(size) {}

  ContainerFormat container_format() const override { return ContainerFormat::png; }
  PictureSize frame_size() const override { return size_; }
  bool reads_rows() const override { return true; }

  // One row of the picture as 8-bit RGBA, and libpng's rows of the stored samples (up
  // to 8 bytes a pixel) before and while it undoes their filters.
  std::uint64_t row_working_pixels() const override { return std::uint64_t{size_.width} * 5; }
  std::uint64_t working_pixels(PictureSize) const override { return row_working_pixels(); }

  std::expected<void, FailureCode> read_rows(RowSink& sink) override {
    PngInput input;
    input.file = file_.get();
    try {
      input.buffer = std::make_unique<std::array<std::uint8_t, read_chunk>>();
    } catch (const std::bad_alloc&) {
      return std::unexpected(failure_code_from_errno(ENOMEM));
    }
    return read_png(std::move(input), size_, sink);
  }

  std::expected<Bitmap, FailureCode> decode_frame() override { return decode_rows_whole(*this); }

 private:
  std::shared_ptr<PictureFile> file_;
  PictureSize size_;
};

}  // namespace

std::optional<PictureSize> png_stream_size(std::span<const std::uint8_t> png) {
  // Signature, then the IHDR chunk: length 13, type, width, height.
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || std::memcmp(png.data(), signature, 8) != 0) return std::nullopt;
  if (read_be32(png, 8) != 13u || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  PictureSize size{read_be32(png, 16).value_or(0), read_be32(png, 20).value_or(0)};
  if (size.width == 0 || size.height == 0 || size.width > 0x7FFFFFFFu || size.height > 0x7FFFFFFFu) {
    return std::nullopt;
  }
  return size;
}

std::expected<Bitmap, FailureCode> decompress_png(std::span<const std::uint8_t> png) {
  auto declared = png_stream_size(png);
  if (!declared) return std::unexpected(kLibraryFailureCode);
  if (!within_pixel_budget(*declared)) return std::unexpected(too_many_pixels_code());
  auto sink = BitmapSink::make(*declared);
  if (!sink) return std::unexpected(sink.error());
  PngInput input;
  input.memory = png;
  if (auto read = read_png(std::move(input), *declared, *sink); !read) return std::unexpected(read.error());
  return sink->take();
}

DecoderResult open_png(std::shared_ptr<PictureFile> file) {
  std::uint8_t head[24];
  auto got = file->read_at(0, head, sizeof head);
  if (!got) return std::unexpected(got.error());
  auto size = png_stream_size(std::span<const std::uint8_t>(head, *got));
  if (!size) return std::unexpected(kLibraryFailureCode);
  return std::make_shared<PngDecoder>(std::move(file), *size);
}

}  // namespace fotarium::platform::imaging
