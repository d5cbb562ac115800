// libFuzzer target for the metadata of pictures: any bytes, read as a file, go through
// read_media_metadata (the picture's opening by its first bytes, exiv2's EXIF and XMP
// behind every query the catalogue asks, the conversion of their values, and the scan
// of the file's bytes for an XMP packet), and the text readers get the bytes as they
// are (media/tests/metadata_exercise.h). Nothing may crash, read or write out of bounds
// or overflow; a broken rule aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/fuzz/picture_fuzz_input.h"
#include "media/runtime.h"
#include "media/tests/metadata_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The metadata threads hold a media runtime guard, as this one does for good.
  static auto guard = fotarium::media::media_runtime_start();
  if (!guard) std::abort();
  std::string fault = fotarium::media::exercise_media_metadata(
      picture_file_of(data, size), std::string_view(reinterpret_cast<const char*>(data), size));
  if (!fault.empty()) {
    std::fprintf(stderr, "broken rule: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
