// The imaging layer's entry point for one thread, in place of the system imaging
// factory the program was designed around: opening picture files and encoding
// pictures. A factory and what it makes stay on the thread that made them.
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

  // Encodes a picture in memory (encoder.h).
  std::expected<std::string, FailureCode> encode_picture(ContainerFormat container, std::span<const std::uint8_t> rgba,
                                                     PictureSize size, PixelFormat pixel_format,
                                                     std::optional<float> quality);
};

// A new factory for the calling thread. Fails only when memory runs out.
std::expected<std::shared_ptr<Factory>, FailureCode> create_factory();

}  // namespace fotarium::platform::imaging
