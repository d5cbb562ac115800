// The imaging layer's entry point for one thread, in place of the system imaging
// factory the program was designed around: opening picture files, wrapping pixels and
// encoding pictures. A thread keeps its factory in its slot of codec objects
// (thread_slot.h); the factory and what it makes stay on that thread.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/imaging/decoder.h"
#include "platform/imaging/encoder.h"
#include "platform/failure_code.h"

namespace fotarium::platform::imaging {

class Factory {
 public:
  // Opens a picture file: the decoder is chosen by the file's first bytes (a TIFF
  // header under a camera RAW name goes to LibRaw first); reads only its headers. A
  // file no installed codec reads, a damaged header, a first frame of size 0, a missing
  // file or a folder all fail (the code says which when a system call failed).
  std::expected<std::shared_ptr<Decoder>, FailureCode> create_decoder_from_filename(const std::filesystem::path& path);

  // A source over pixels already in memory.
  std::shared_ptr<BitmapSource> create_bitmap_from_memory(Bitmap bitmap);

  // Encodes a picture in memory (encoder.h).
  std::expected<std::string, FailureCode> encode_picture(ContainerFormat container, std::span<const std::uint8_t> rgba,
                                                     PictureSize size, PixelFormat pixel_format,
                                                     std::optional<float> quality);
};

}  // namespace fotarium::platform::imaging
