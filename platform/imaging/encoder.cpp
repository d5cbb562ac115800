#include "platform/imaging/encoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

namespace {

constexpr float default_jpeg_quality = 0.9f;

int percent(float quality) { return static_cast<int>(std::lround(std::clamp(quality, 0.0f, 1.0f) * 100.0f)); }

}  // namespace

PixelFormat closest_pixel_format(ContainerFormat container, PixelFormat asked) {
  return container == ContainerFormat::jpeg ? PixelFormat::bgr24 : asked;
}

bool has_alpha(PixelFormat format) { return format != PixelFormat::bgr24; }

std::expected<std::string, FailureCode> encode_picture(ContainerFormat container, std::span<const std::uint8_t> rgba,
                                                   PictureSize size, PixelFormat pixel_format,
                                                   std::optional<float> quality) {
  if (size.width == 0 || size.height == 0 || rgba.size() != std::size_t{size.width} * size.height * 4) {
    return std::unexpected(failure_code_from_errno(EINVAL));
  }
  bool alpha = has_alpha(closest_pixel_format(container, pixel_format));
  switch (container) {
    case ContainerFormat::jpeg:
      return encode_jpeg(rgba, size, percent(quality.value_or(default_jpeg_quality)));
    case ContainerFormat::png:
      return encode_png(rgba, size, alpha);
    case ContainerFormat::tiff:
      return encode_tiff(rgba, size, alpha);
    case ContainerFormat::heif:
      return encode_heif(rgba, size, alpha, quality ? std::optional<int>(percent(*quality)) : std::nullopt);
    default:
      return std::unexpected(failure_code_from_errno(ENOTSUP));
  }
}

}  // namespace fotarium::platform::imaging
