// PNG through libpng: every colour type and depth (palette, grey, 16-bit, transparency
// chunks) read as straight 8-bit RGBA. libpng reports errors by longjmp; each step that
// can jump lives in a function of its own whose locals need no destructors.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

namespace {

struct MemoryInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (input->size - input->offset < count) png_error(png, "truncated");
  std::memcpy(out, input->data + input->offset, count);
  input->offset += count;
}

[[noreturn]] void jump_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

// The read structures, freed on every way out.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemoryInput input{};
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
// gave up.
bool read_header_as_rgba(PngReader& reader, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_set_read_fn(reader.png, &reader.input, read_from_memory);
  png_read_info(reader.png, reader.info);
  int bit_depth = 0, color_type = 0;
  png_get_IHDR(reader.png, reader.info, width, height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
  png_set_expand(reader.png);
  if (bit_depth == 16) png_set_scale_16(reader.png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(reader.png);
  png_set_add_alpha(reader.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);
  return png_get_rowbytes(reader.png, reader.info) == png_size_t{*width} * 4;
}

bool read_rows(PngReader& reader, png_bytepp rows) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  png_read_image(reader.png, rows);
  return true;
}

class PngDecoder final : public Decoder {
 public:
  PngDecoder(std::shared_ptr<PictureFile> file, PictureSize size) : file_(std::move(file)), size_(size) {}

  ContainerFormat container_format() const override { return ContainerFormat::png; }
  PictureSize frame_size() const override { return size_; }

  std::expected<Bitmap, FailureCode> decode_frame() override {
    if (!within_pixel_budget(size_)) return std::unexpected(too_many_pixels_code());
    auto bytes = file_->read_all();
    if (!bytes) return std::unexpected(bytes.error());
    return decompress_png(bytes->span());
  }

 private:
  std::shared_ptr<PictureFile> file_;
  PictureSize size_;
};

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

std::optional<PictureSize> png_stream_size(std::span<const std::uint8_t> png) {
  // Signature, then the IHDR chunk: length 13, type, width, height.
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || std::memcmp(png.data(), signature, 8) != 0) return std::nullopt;
  if (be32(png.data() + 8) != 13 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  PictureSize size{be32(png.data() + 16), be32(png.data() + 20)};
  if (size.width == 0 || size.height == 0 || size.width > 0x7FFFFFFFu || size.height > 0x7FFFFFFFu) {
    return std::nullopt;
  }
  return size;
}

std::expected<Bitmap, FailureCode> decompress_png(std::span<const std::uint8_t> png) {
  auto declared = png_stream_size(png);
  if (!declared) return std::unexpected(kLibraryFailureCode);
  if (!within_pixel_budget(*declared)) return std::unexpected(too_many_pixels_code());
  PngReader reader;
  if (reader.info == nullptr) return std::unexpected(failure_code_from_errno(ENOMEM));
  reader.input = MemoryInput{png.data(), png.size(), 0};
  png_uint_32 width = 0, height = 0;
  if (!read_header_as_rgba(reader, &width, &height)) return std::unexpected(kLibraryFailureCode);
  auto bitmap = allocate_bitmap(PictureSize{width, height});
  if (!bitmap) return bitmap;
  std::vector<png_bytep> rows;
  try {
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = bitmap->pixels.data() + std::size_t{y} * width * 4;
  if (!read_rows(reader, rows.data())) return std::unexpected(kLibraryFailureCode);
  return bitmap;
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
