// JPEG files through libturbojpeg: baseline, 4:2:0 chroma subsampling, alpha dropped.
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

std::expected<std::string, FailureCode> encode_jpeg(std::span<const std::uint8_t> rgba, PictureSize size, int quality) {
  tjhandle compressor = tjInitCompress();
  if (compressor == nullptr) return std::unexpected(failure_code_from_errno(ENOMEM));
  unsigned char* jpeg = nullptr;
  unsigned long jpeg_size = 0;
  int status = tjCompress2(compressor, rgba.data(), static_cast<int>(size.width), static_cast<int>(size.width) * 4,
                           static_cast<int>(size.height), TJPF_RGBA, &jpeg, &jpeg_size, TJSAMP_420,
                           std::clamp(quality, 1, 100), 0);
  tjDestroy(compressor);
  if (status != 0) {
    tjFree(jpeg);
    return std::unexpected(kLibraryFailureCode);
  }
  try {
    std::string bytes(reinterpret_cast<const char*>(jpeg), jpeg_size);
    tjFree(jpeg);
    return bytes;
  } catch (const std::bad_alloc&) {
    tjFree(jpeg);
    return std::unexpected(failure_code_from_errno(ENOMEM));
  }
}

}  // namespace fotarium::platform::imaging
