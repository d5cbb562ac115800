// Picture decoding (see wic.h).
#include "media/wic.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/huge_pages.h"
#include "core/kinds.h"
#include "media/band_threads.h"
#include "media/metadata_query.h"
#include "media/runtime.h"
#include "platform/imaging/codec_support.h"
#include "platform/imaging/metadata.h"
#include "platform/imaging/thread_slot.h"

namespace fotarium::media {

namespace {

namespace imaging = platform::imaging;

constexpr unsigned kOrientationThreadLimit = 8;

// Embedded previews must have the picture's shape within this much.
constexpr double kPreviewAspectTolerance = 0.03;

// A picture file's extension: the text after the last '.' of the file name, lower case;
// none for names whose only dot is the first character, for "..", and for paths without
// a file name.
std::string picture_extension(const std::filesystem::path& path) {
  std::string extension = core::file_extension_lower(path.filename().string());
  return extension.empty() ? extension : extension.substr(1);
}

bool is_codec_raw_extension(std::string_view extension) {
  return std::find(CODEC_RAW_EXTENSIONS.begin(), CODEC_RAW_EXTENSIONS.end(), extension) !=
         CODEC_RAW_EXTENSIONS.end();
}

std::string ascii_upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Whether the path names an existing file that is not a folder, links followed.
bool names_existing_file(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The sentence for a picture whose codec this build lacks, by the file's extension.
std::optional<std::string> missing_codec_advice(const std::string& extension) {
  using imaging::PictureCodec;
  using imaging::picture_codec_installed;
  if (extension == "heic" || extension == "heif" || extension == "hif") {
    if (picture_codec_installed(PictureCodec::heif_hevc)) return std::nullopt;
    return "This HEIC photo can’t be read on this computer. To read it, install the Debian package libheif1 (and "
           "libde265-0).";
  }
  if (extension == "avif") {
    if (picture_codec_installed(PictureCodec::heif_av1)) return std::nullopt;
    return "This AVIF picture can’t be read on this computer. To read it, install the Debian package libheif1 (and "
           "libdav1d6).";
  }
  if (extension == "webp") {
    if (picture_codec_installed(PictureCodec::webp)) return std::nullopt;
    return "This WebP picture can’t be read on this computer. To read it, install the Debian package libwebp7.";
  }
  if (extension == "jxl") {
    if (picture_codec_installed(PictureCodec::jpeg_xl)) return std::nullopt;
    return "This JPEG XL picture can’t be read on this computer.";
  }
  if (is_codec_raw_extension(extension)) {
    if (picture_codec_installed(PictureCodec::camera_raw)) return std::nullopt;
    return "This " + ascii_upper(extension) +
           " raw photo can’t be read on this computer. To read it, install the Debian package libraw20.";
  }
  return std::nullopt;
}

imaging::PictureSize target_size(std::uint32_t width, std::uint32_t height, DecodeSize size) {
  std::uint32_t longest = std::max(width, height);
  if (size.kind != DecodeSize::Kind::Fit || size.n == 0 || size.n >= longest) return {width, height};
  double scale = static_cast<double>(size.n) / static_cast<double>(longest);
  auto side = [scale](std::uint32_t length) {
    double scaled = std::round(static_cast<double>(length) * scale);
    scaled = std::clamp(scaled, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(scaled), 1);
  };
  return {side(width), side(height)};
}

// The embedded picture to decode instead of the frame: among the frame's thumbnail, the
// decoder's preview and the decoder's thumbnail, the smallest that covers the target and
// has the picture's shape within 3%; the earlier one on equal areas.
std::shared_ptr<imaging::BitmapSource> best_preview(const WicPicture& picture, imaging::PictureSize target) {
  const double picture_aspect = static_cast<double>(picture.width) / picture.height;
  std::shared_ptr<imaging::BitmapSource> best;
  std::uint64_t best_area = 0;
  for (auto candidate : {picture.frame->thumbnail(), picture.decoder->preview(), picture.decoder->thumbnail()}) {
    if (!candidate) continue;
    auto size = wic_source_size(*candidate);
    if (!size || size->width < target.width || size->height < target.height) continue;
    double aspect = static_cast<double>(size->width) / size->height;
    if (std::abs(aspect / picture_aspect - 1.0) >= kPreviewAspectTolerance) continue;
    std::uint64_t area = std::uint64_t{size->width} * size->height;
    if (!best || area < best_area) {
      best = std::move(candidate);
      best_area = area;
    }
  }
  return best;
}

// The source, or the frame's reduced decoding in its place when scaling is needed and
// the source has the frame's own size (the frame itself, or a preview as large).
std::shared_ptr<imaging::BitmapSource> with_reduced_decoding(imaging::Factory& factory, const WicPicture& picture,
                                                            imaging::PictureSize target,
                                                            std::shared_ptr<imaging::BitmapSource> source) {
  bool scaling = target.width != picture.width || target.height != picture.height;
  auto size = wic_source_size(*source);
  bool stored_size = size && size->width == picture.width && size->height == picture.height;
  if (scaling && stored_size) {
    if (auto reduced = wic_decode_reduced(factory, picture, target.width, target.height)) return reduced;
  }
  return source;
}

// The source's pixels at the target size: the imaging layer gives straight RGBA; what
// is not yet the target is scaled (resize_image works on premultiplied colours).
std::expected<RgbaImage, std::string> pixels_at(imaging::BitmapSource& source, imaging::PictureSize target) {
  auto bitmap = source.copy_pixels();
  if (!bitmap) return std::unexpected(picture_decode_error(bitmap.error()));
  RgbaImage image{std::move(bitmap->pixels), bitmap->width, bitmap->height};
  if (image.width == target.width && image.height == target.height) return image;
  return resize_image(image, target.width, target.height);
}

// The decoded picture turned upright when its orientation says so.
RgbaImage upright(RgbaImage image, std::uint32_t orientation) {
  if (orientation < 2 || orientation > 8) return image;
  return apply_orientation(image, orientation);
}

// Where output pixel (x, y) of an upright picture comes from in the stored one.
struct SourcePixel {
  std::uint32_t x, y;
};

SourcePixel oriented_source(std::uint32_t orientation, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                            std::uint32_t height) {
  switch (orientation) {
    case 2:
      return {width - 1 - x, y};
    case 3:
      return {width - 1 - x, height - 1 - y};
    case 4:
      return {x, height - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, height - 1 - x};
    case 7:
      return {width - 1 - y, height - 1 - x};
    case 8:
      return {width - 1 - y, x};
    default:
      return {x, y};
  }
}

}  // namespace

std::expected<imaging::Factory*, std::string> wic_factory() {
  // Codecs are used only on threads that started the media runtime; that is the rule
  // that keeps each thread's codec objects released when its work is done.
  if (media_runtime_depth() == 0) return std::unexpected(imaging_start_error(platform::kNoFailureCode));
  imaging::Factory* factory =
      imaging::thread_slot_object<imaging::Factory>([] { return std::make_unique<imaging::Factory>(); });
  if (factory == nullptr) return std::unexpected(imaging_start_error(platform::failure_code_from_errno(ENOMEM)));
  return factory;
}

std::string picture_open_failure_message(const std::filesystem::path& path) {
  std::string extension = picture_extension(path);
  // Advice to install a codec is given only where this build truly lacks it. A file of a
  // codec it has failed for its own sake (damaged, cut short, or not what its name says)
  // and is told apart like any other file.
  if (auto advice = missing_codec_advice(extension)) return *advice;
  if (names_existing_file(path)) return "This file can’t be read as a picture.";
  return "This file can’t be found.";
}

std::expected<WicPicture, std::string> wic_open_picture(const std::filesystem::path& path) {
  auto factory = wic_factory();
  if (!factory) return std::unexpected(factory.error());
  auto decoder = (*factory)->create_decoder_from_filename(path);
  if (!decoder) return std::unexpected(picture_open_failure_message(path));
  WicPicture picture;
  picture.decoder = std::move(*decoder);
  picture.frame = std::make_shared<imaging::Frame>(picture.decoder);
  imaging::PictureSize size = picture.decoder->frame_size();
  if (size.width == 0 || size.height == 0) return std::unexpected(picture_open_failure_message(path));
  picture.width = size.width;
  picture.height = size.height;
  picture.container_format = picture.decoder->container_format();
  // HEIF files turn and mirror their pictures with their own boxes, which decoding
  // applies; an EXIF orientation inside them only repeats that and must not turn the
  // picture a second time.
  if (picture.container_format != ContainerFormat::heif) {
    picture.orientation = read_orientation(imaging::open_picture_metadata(path));
  }
  return picture;
}

std::expected<RgbaImage, std::string> wic_decode_frame(const WicPicture& picture, DecodeSize size,
                                                       bool allow_previews) {
  auto factory = wic_factory();
  if (!factory) return std::unexpected(factory.error());
  // Pictures are outside input: one that claims more pixels than the budget is refused
  // before anything is decoded or allocated for it.
  if (!imaging::within_pixel_budget({picture.width, picture.height})) {
    return std::unexpected(picture_decode_error(imaging::too_many_pixels_code()));
  }
  imaging::PictureSize target = target_size(picture.width, picture.height, size);

  if (allow_previews) {
    if (auto preview = best_preview(picture, target)) {
      auto source = with_reduced_decoding(**factory, picture, target, std::move(preview));
      if (auto image = pixels_at(*source, target)) return upright(std::move(*image), picture.orientation);
      // A preview that cannot be decoded leaves the frame to do it.
    }
  }
  auto image = pixels_at(*with_reduced_decoding(**factory, picture, target, picture.frame), target);
  if (!image) return image;
  return upright(std::move(*image), picture.orientation);
}

std::expected<RgbaImage, std::string> decode_picture_file(const std::filesystem::path& path, DecodeSize size) {
  auto picture = wic_open_picture(path);
  if (!picture) return std::unexpected(picture.error());
  return wic_decode_frame(*picture, size, false);
}

std::shared_ptr<imaging::BitmapSource> wic_decode_reduced(imaging::Factory& factory, const WicPicture& picture,
                                                          std::uint32_t target_width, std::uint32_t target_height) {
  imaging::SourceTransform* transform = picture.frame->source_transform();
  if (transform == nullptr) return nullptr;
  for (std::uint32_t k : {8u, 4u, 2u}) {
    imaging::PictureSize asked{(picture.width + k - 1) / k, (picture.height + k - 1) / k};
    if (asked.width < target_width || asked.height < target_height) continue;
    auto closest = transform->closest_size(asked);
    if (!closest) return nullptr;
    if (closest->width < picture.width && closest->width >= target_width && closest->height >= target_height) {
      // The codec's own pixels are always straight 8-bit RGBA, so no pixel format is
      // negotiated here.
      auto reduced = transform->copy_pixels_at(*closest);
      if (!reduced) return nullptr;
      return factory.create_bitmap_from_memory(std::move(*reduced));
    }
  }
  return nullptr;
}

std::optional<imaging::PictureSize> wic_source_size(const imaging::BitmapSource& source) {
  std::optional<imaging::PictureSize> size = source.size();
  if (!size || size->width == 0 || size->height == 0) return std::nullopt;
  return size;
}

RgbaImage apply_orientation(const RgbaImage& image, std::uint32_t orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const std::uint32_t width = image.width, height = image.height;
  const std::size_t bytes = std::size_t{width} * height * 4;
  if (image.pixels.size() < bytes) return image;  // not a whole image; nothing to turn
  const bool turned = orientation >= 5;
  RgbaImage out;
  out.width = turned ? height : width;
  out.height = turned ? width : height;
  core::reserve_with_huge_pages(out.pixels, bytes);
  out.pixels.resize(bytes);
  // Turned pictures read the source down its columns; square tiles keep those reads
  // within the cache.
  constexpr std::uint32_t tile = 64;
  run_row_bands(out.height, band_thread_count(kOrientationThreadLimit), [&](std::uint32_t first, std::uint32_t end) {
    for (std::uint32_t top = first; top < end; top += tile) {
      for (std::uint32_t left = 0; left < out.width; left += tile) {
        for (std::uint32_t y = top; y < std::min(end, top + tile); ++y) {
          std::uint8_t* row = out.pixels.data() + std::size_t{y} * out.width * 4;
          for (std::uint32_t x = left; x < std::min(out.width, left + tile); ++x) {
            SourcePixel from = oriented_source(orientation, x, y, width, height);
            std::memcpy(row + std::size_t{x} * 4, image.pixels.data() + (std::size_t{from.y} * width + from.x) * 4, 4);
          }
        }
      }
    }
  });
  return out;
}

}  // namespace fotarium::media
