// Picture decoding (see picture_decoding.h).
#include "media/picture_decoding.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/persist/huge_pages.h"
#include "core/scan/kinds.h"
#include "core/text/unicode.h"
#include "core/parallel.h"
#include "media/band_threads.h"
#include "media/media_errors.h"
#include "media/metadata_query.h"
#include "media/runtime.h"
#include "platform/imaging/codec_support.h"
#include "platform/imaging/metadata.h"
#include "platform/imaging/pixel_budget.h"
#include "platform/imaging/row_reducer.h"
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
    return "This " + core::to_upper_ascii(extension) +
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

// Pictures without reduced decoding of their own are read row by row and shrunk by a
// whole factor as the rows come, when the picture is at least twice the target: by the
// largest factor that leaves twice the target on each side (the Catmull-Rom filter then
// makes the exact size, with room to smooth what the box left), else by the largest
// that leaves the target. Pictures of more pixels than this are not read at all, for
// the time it would take (the largest a JPEG can be).
constexpr std::uint64_t kMaxRowReducedPixels = std::uint64_t{1} << 32;

std::uint32_t row_reduction_factor(imaging::PictureSize stored, imaging::PictureSize target) {
  auto factor = [&](std::uint64_t margin) {
    return std::min(stored.width / (std::uint64_t{target.width} * margin),
                    stored.height / (std::uint64_t{target.height} * margin));
  };
  std::uint64_t k = factor(2);
  if (k < 2) k = factor(1);
  return k < 2 ? 1 : static_cast<std::uint32_t>(std::min<std::uint64_t>(k, std::numeric_limits<std::uint32_t>::max()));
}

// How one decode is done: from which source and which way, at what size, and what the
// codec holds meanwhile.
struct DecodePlan {
  enum class Way { whole, native_reduced, rows_reduced };
  Way way = Way::whole;
  std::shared_ptr<imaging::BitmapSource> source;  // what a whole decode decodes
  imaging::PictureSize decoded;                    // the size the decode gives
  std::uint32_t factor = 1;                        // of rows_reduced
  std::uint64_t working = 0;                       // pixels' worth the codec holds besides
  imaging::PictureSize target;                     // the size asked for
};

// The frame's reduced decoding at the target, when there is one: the codec's own (the
// smallest of 1/8, 1/4 and 1/2 that covers the target), else rows shrunk as they come.
std::optional<DecodePlan> reduced_plan(const WicPicture& picture, imaging::PictureSize target) {
  imaging::PictureSize stored{picture.width, picture.height};
  if (imaging::SourceTransform* transform = picture.frame->source_transform()) {
    for (std::uint32_t k : {8u, 4u, 2u}) {
      imaging::PictureSize asked{(picture.width + k - 1) / k, (picture.height + k - 1) / k};
      if (asked.width < target.width || asked.height < target.height) continue;
      auto closest = transform->closest_size(asked);
      if (!closest) return std::nullopt;
      if (closest->width < picture.width && closest->width >= target.width && closest->height >= target.height) {
        DecodePlan plan;
        plan.way = DecodePlan::Way::native_reduced;
        plan.decoded = *closest;
        plan.working = picture.decoder->working_pixels(*closest);
        return plan;
      }
    }
    return std::nullopt;
  }
  if (!picture.decoder->reads_rows() || std::uint64_t{stored.width} * stored.height > kMaxRowReducedPixels) {
    return std::nullopt;
  }
  std::uint32_t factor = row_reduction_factor(stored, target);
  if (factor < 2) return std::nullopt;
  DecodePlan plan;
  plan.way = DecodePlan::Way::rows_reduced;
  plan.factor = factor;
  plan.decoded = imaging::reduced_size(stored, factor);
  plan.working = picture.decoder->row_working_pixels();
  return plan;
}

// The plan for a source: the frame's reduced decoding in its place when scaling is
// needed and the source has the frame's own size (the frame itself, or a preview as
// large), else the source decoded whole. A camera RAW file's reduced decoding still
// develops the sensor data, far slower than its finished preview: a preview as large as
// the frame is decoded itself.
DecodePlan plan_decoding(const WicPicture& picture, imaging::PictureSize target,
                         std::shared_ptr<imaging::BitmapSource> source) {
  bool scaling = target.width != picture.width || target.height != picture.height;
  auto size = wic_source_size(*source);
  bool stored_size = size && size->width == picture.width && size->height == picture.height;
  bool developing_instead = source != picture.frame && picture.container_format == ContainerFormat::raw;
  if (scaling && stored_size && !developing_instead) {
    if (auto reduced = reduced_plan(picture, target)) return *reduced;
  }
  DecodePlan plan;
  plan.decoded = size.value_or(imaging::PictureSize{picture.width, picture.height});
  if (source == picture.frame) plan.working = picture.decoder->working_pixels(plan.decoded);
  plan.source = std::move(source);
  plan.target = target;
  return plan;
}

// Whether the plan may run: nothing is decoded for a size beyond the pixel budget, nor
// by a codec that would hold more than the budget on the way.
bool within_budget(const DecodePlan& plan) {
  return imaging::within_pixel_budget(plan.decoded) && plan.working <= imaging::max_picture_pixels;
}

// The plan's pixels; within_budget(plan) holds.
std::expected<imaging::Bitmap, platform::FailureCode> run_plan(const WicPicture& picture, const DecodePlan& plan) {
  switch (plan.way) {
    case DecodePlan::Way::native_reduced:
      return picture.frame->source_transform()->copy_pixels_at(plan.decoded);
    case DecodePlan::Way::rows_reduced:
      return imaging::decode_rows_reduced(*picture.decoder, plan.factor);
    case DecodePlan::Way::whole:
      break;
  }
  // A preview needs no more than the target either (its budget was counted at its full size).
  if (plan.source && plan.source != picture.frame) return plan.source->copy_pixels_covering(plan.target);
  return plan.source->copy_pixels();
}

// What a decode holds at its peak, in pixels of RGBA: the decoded bitmap and what the
// codec holds besides, then resizing's rows of four floats (the target's width by the
// decoded height) and its result, then the upright copy.
std::uint64_t plan_cost(const DecodePlan& plan, imaging::PictureSize target, std::uint32_t orientation) {
  std::uint64_t decoded = std::uint64_t{plan.decoded.width} * plan.decoded.height;
  std::uint64_t output = std::uint64_t{target.width} * target.height;
  std::uint64_t cost = decoded + plan.working;
  if (plan.decoded != target) cost += 4 * std::uint64_t{target.width} * plan.decoded.height + output;
  if (orientation >= 2 && orientation <= 8) cost += output;
  return cost;
}

// Holds the process's picture budget for a decode's cost: a decode that does not fit
// beside the others waits its turn. A cost above the whole budget takes the whole of it
// (what is beyond the budget was refused already).
imaging::PixelBudget::Reservation reserve_for(std::uint64_t cost) {
  imaging::PixelBudget& budget = imaging::process_pixel_budget();
  auto reservation = budget.reserve(std::min(cost, budget.capacity()));
  return reservation ? std::move(*reservation) : imaging::PixelBudget::Reservation{};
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
  return file_not_found_error();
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
  imaging::PictureSize target = target_size(picture.width, picture.height, size);

  // Pictures are outside input: the size that is actually decoded (after reduced
  // decoding) must be within the pixel budget, and the process's decodes share one
  // budget, so that large pictures decoded on many threads wait their turn.
  auto decode = [&](std::shared_ptr<imaging::BitmapSource> source) -> std::expected<RgbaImage, std::string> {
    DecodePlan plan = plan_decoding(picture, target, std::move(source));
    if (!within_budget(plan)) return std::unexpected(picture_decode_error(imaging::too_many_pixels_code()));
    auto reservation = reserve_for(plan_cost(plan, target, picture.orientation));
    auto bitmap = run_plan(picture, plan);
    if (!bitmap) return std::unexpected(picture_decode_error(bitmap.error()));
    RgbaImage image{std::move(bitmap->pixels), bitmap->width, bitmap->height};
    if (image.width != target.width || image.height != target.height) {
      image = resize_image(image, target.width, target.height);
    }
    return upright(std::move(image), picture.orientation);
  };

  if (allow_previews) {
    if (auto preview = best_preview(picture, target)) {
      if (auto image = decode(std::move(preview))) return image;
      // A preview that cannot be decoded leaves the frame to do it.
    }
  }
  return decode(picture.frame);
}

std::expected<RgbaImage, std::string> decode_picture_file(const std::filesystem::path& path, DecodeSize size) {
  auto picture = wic_open_picture(path);
  if (!picture) return std::unexpected(picture.error());
  return wic_decode_frame(*picture, size, false);
}

std::shared_ptr<imaging::BitmapSource> wic_decode_reduced(imaging::Factory& factory, const WicPicture& picture,
                                                          std::uint32_t target_width, std::uint32_t target_height) {
  auto plan = reduced_plan(picture, {target_width, target_height});
  if (!plan || !within_budget(*plan)) return nullptr;
  auto reservation = reserve_for(plan->decoded.width * std::uint64_t{plan->decoded.height} + plan->working);
  // The codec's own pixels are always straight 8-bit RGBA, so no pixel format is
  // negotiated here.
  auto reduced = run_plan(picture, *plan);
  if (!reduced) return nullptr;
  return factory.create_bitmap_from_memory(std::move(*reduced));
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
  run_row_bands(out.height, core::processor_threads(kOrientationThreadLimit), [&](std::uint32_t first, std::uint32_t end) {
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
