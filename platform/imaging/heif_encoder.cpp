// HEIF files through libheif with x265: HEVC at the asked quality (or the encoder's own
// default), the alpha channel kept as HEIF's auxiliary image when it is wanted.
#include <libheif/heif.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "platform/imaging/codecs.h"
#include "platform/imaging/output_buffer.h"

namespace fotarium::platform::imaging {

namespace {

heif_error write_to_buffer(heif_context*, const void* bytes, size_t count, void* user_data) {
  if (!static_cast<OutputBuffer*>(user_data)->append(bytes, count)) {
    return heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
  }
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Everything libheif allocates for one encode, released on every way out.
struct HeifEncoding {
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_image* image = nullptr;
  heif_encoding_options* options = heif_encoding_options_alloc();
  HeifEncoding() = default;
  HeifEncoding(const HeifEncoding&) = delete;
  HeifEncoding& operator=(const HeifEncoding&) = delete;
  ~HeifEncoding() {
    if (options != nullptr) heif_encoding_options_free(options);
    if (image != nullptr) heif_image_release(image);
    if (encoder != nullptr) heif_encoder_release(encoder);
    if (context != nullptr) heif_context_free(context);
  }
};

// The pixels as one interleaved 8-bit plane of a new libheif image.
bool fill_image(HeifEncoding& encoding, std::span<const std::uint8_t> rgba, PictureSize size, bool alpha) {
  int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
  if (heif_image_create(width, height, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &encoding.image)
          .code != heif_error_Ok) {
    return false;
  }
  if (heif_image_add_plane(encoding.image, heif_channel_interleaved, width, height, 8).code != heif_error_Ok) {
    return false;
  }
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(encoding.image, heif_channel_interleaved, &stride);
  if (plane == nullptr) return false;
  for (std::uint32_t y = 0; y < size.height; ++y) {
    const std::uint8_t* in = rgba.data() + std::size_t{y} * size.width * 4;
    std::uint8_t* out = plane + std::size_t{y} * static_cast<std::size_t>(stride);
    if (alpha) {
      std::memcpy(out, in, std::size_t{size.width} * 4);
      continue;
    }
    for (std::uint32_t x = 0; x < size.width; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  return true;
}

std::expected<std::string, FailureCode> encode(std::span<const std::uint8_t> rgba, PictureSize size, bool alpha,
                                           std::optional<int> quality) {
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return std::unexpected(failure_code_from_errno(ENOTSUP));
  HeifEncoding encoding;
  if (encoding.context == nullptr || encoding.options == nullptr) return std::unexpected(failure_code_from_errno(ENOMEM));
  if (heif_context_get_encoder_for_format(encoding.context, heif_compression_HEVC, &encoding.encoder).code !=
      heif_error_Ok) {
    return std::unexpected(failure_code_from_errno(ENOTSUP));
  }
  heif_encoder_set_logging_level(encoding.encoder, 0);
  if (quality) heif_encoder_set_lossy_quality(encoding.encoder, *quality);
  if (!fill_image(encoding, rgba, size, alpha)) return std::unexpected(kLibraryFailureCode);
  encoding.options->save_alpha_channel = alpha ? 1 : 0;
  if (heif_context_encode_image(encoding.context, encoding.image, encoding.encoder, encoding.options, nullptr).code !=
      heif_error_Ok) {
    return std::unexpected(kLibraryFailureCode);
  }
  OutputBuffer output;
  heif_writer writer{1, write_to_buffer};
  if (heif_context_write(encoding.context, &writer, &output).code != heif_error_Ok) {
    return std::unexpected(kLibraryFailureCode);
  }
  return output.to_string();
}

}  // namespace

std::expected<std::string, FailureCode> encode_heif(std::span<const std::uint8_t> rgba, PictureSize size, bool alpha,
                                                std::optional<int> quality) {
  try {
    return encode(rgba, size, alpha, quality);
  } catch (const std::bad_alloc&) {
    return std::unexpected(failure_code_from_errno(ENOMEM));
  } catch (const std::exception&) {
    return std::unexpected(kLibraryFailureCode);
  }
}

}  // namespace fotarium::platform::imaging
