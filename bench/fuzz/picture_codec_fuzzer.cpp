// libFuzzer target for one picture codec of the imaging layer, chosen when it is built
// (PICTURE_FUZZ_JPEG, _PNG, _BMP_ICO, _GIF, _TIFF, _WEBP or _HEIF): any bytes, read as a
// file, are opened by the codec's own reader and, when it takes them, decoded every way
// a caller may ask (platform/imaging/tests/decoder_exercise.h). Nothing may crash, read
// or write out of bounds, overflow, allocate beyond libFuzzer's limits or give a bitmap
// that is not its size; a broken rule aborts.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>

#include "bench/fuzz/picture_fuzz_input.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/tests/decoder_exercise.h"

namespace {

using namespace fotarium::platform::imaging;

void exercise(const DecoderResult& decoder) {
  if (!decoder) return;
  std::string fault = exercise_decoder(**decoder);
  if (!fault.empty()) {
    std::fprintf(stderr, "broken rule: %s\n", fault.c_str());
    std::abort();
  }
}

// Streams in memory decoded as embedded pictures are (EXIF thumbnails, RAW previews,
// icons' PNG images).
void exercise_memory(std::span<const std::uint8_t> bytes) {
  (void)bytes;
#if defined(PICTURE_FUZZ_JPEG)
  if (auto size = jpeg_stream_size(bytes)) {
    // A progressive stream keeps coefficients of the whole picture even at 1/8.
    if (std::uint64_t{size->width} * size->height <= exercise_whole_pixels) (void)decompress_jpeg(bytes, 8);
  }
#elif defined(PICTURE_FUZZ_PNG)
  if (auto size = png_stream_size(bytes); size && std::uint64_t{size->width} * size->height <= exercise_whole_pixels) {
    (void)decompress_png(bytes);
  }
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto file = PictureFile::open(picture_file_of(data, size));
  if (!file) std::abort();
#if defined(PICTURE_FUZZ_JPEG)
  exercise(open_jpeg(*file));
#elif defined(PICTURE_FUZZ_PNG)
  exercise(open_png(*file));
#elif defined(PICTURE_FUZZ_BMP_ICO)
  exercise(open_bmp(*file));
  exercise(open_ico(*file));
#elif defined(PICTURE_FUZZ_GIF)
  exercise(open_gif(*file));
#elif defined(PICTURE_FUZZ_TIFF)
  exercise(open_tiff(*file));
#elif defined(PICTURE_FUZZ_WEBP)
  exercise(open_webp(*file));
#elif defined(PICTURE_FUZZ_HEIF)
  exercise(open_heif(*file));
#else
#error "no codec chosen"
#endif
  exercise_memory({data, size});
  return 0;
}
