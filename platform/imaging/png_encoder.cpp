// PNG files through libpng: 8-bit RGBA, or RGB when the alpha channel is not wanted.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <new>
#include <vector>

#include "platform/imaging/codecs.h"
#include "platform/imaging/output_buffer.h"

namespace fotarium::platform::imaging {

namespace {

void write_to_buffer(png_structp png, png_bytep bytes, png_size_t count) {
  auto* output = static_cast<OutputBuffer*>(png_get_io_ptr(png));
  if (!output->append(bytes, count)) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}
[[noreturn]] void jump_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngWriter() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jump_on_error, ignore_warning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  ~PngWriter() {
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
};

// Everything that can jump; false when libpng gave up.
bool write_png(PngWriter& writer, OutputBuffer* output, PictureSize size, bool alpha, png_bytepp rows) {
  if (setjmp(png_jmpbuf(writer.png))) return false;
  png_set_write_fn(writer.png, output, write_to_buffer, flush_nothing);
  png_set_IHDR(writer.png, writer.info, size.width, size.height, 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  // The rows always carry four bytes a pixel; without alpha the fourth is dropped.
  if (!alpha) png_set_filler(writer.png, 0, PNG_FILLER_AFTER);
  png_write_image(writer.png, rows);
  png_write_end(writer.png, writer.info);
  return true;
}

}  // namespace

std::expected<std::string, FailureCode> encode_png(std::span<const std::uint8_t> rgba, PictureSize size, bool alpha) {
  PngWriter writer;
  if (writer.info == nullptr) return std::unexpected(failure_code_from_errno(ENOMEM));
  OutputBuffer output;
  try {
    std::vector<png_bytep> rows(size.height);
    for (std::uint32_t y = 0; y < size.height; ++y) {
      rows[y] = const_cast<png_bytep>(rgba.data() + std::size_t{y} * size.width * 4);
    }
    if (!write_png(writer, &output, size, alpha, rows.data())) return std::unexpected(kLibraryFailureCode);
    return output.to_string();
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
}

}  // namespace fotarium::platform::imaging
