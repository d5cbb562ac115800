// Reading one frame of a video (see video_frame.h).
#include "media/video_frame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "media/media_errors.h"
#include "media/media_types.h"
#include "media/picture_decoding.h"
#include "media/video_probe.h"

namespace fotarium::media {

namespace {

std::string frame_reader_setup_error(platform::FailureCode code) {
  return error_with_code("The frame reader couldn’t be set up", code);
}

// What the reader delivers at the moment: its size and row pitch.
struct OutputShape {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t stride = 0;
};

struct KeptSample {
  av::Sample sample;
  OutputShape shape;
};

}  // namespace

RgbaImage rotate_by_angle(const RgbaImage& image, std::uint32_t angle) {
  switch (angle) {
    case 90: return apply_orientation(image, 6);
    case 180: return apply_orientation(image, 3);
    case 270: return apply_orientation(image, 8);
    default: return image;
  }
}

std::expected<RgbaImage, std::string> frame_to_rgba(const av::Sample& sample, std::uint32_t width, std::uint32_t height,
                                                    std::int32_t default_stride) {
  auto locked = lock_frame_buffer(sample, default_stride);
  if (!locked) return std::unexpected(error_with_code("The frame couldn’t be read", locked.error()));
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = locked->top_row() + static_cast<std::ptrdiff_t>(y) * locked->pitch();
    std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      out[4 * x] = row[4 * x + 2];
      out[4 * x + 1] = row[4 * x + 1];
      out[4 * x + 2] = row[4 * x];
      out[4 * x + 3] = 255;
    }
  }
  (void)locked->unlock();
  return image;
}

std::expected<RgbaImage, std::string> read_video_frame(const std::filesystem::path& path, double seconds,
                                                       std::uint32_t longest_side, std::chrono::milliseconds budget) {
  auto opened = open_source_reader(path);
  if (!opened) return std::unexpected(opened.error());
  av::SourceReader& reader = **opened;
  std::vector<NativeStream> streams = list_native_streams(reader);
  auto video = std::find_if(streams.begin(), streams.end(),
                            [](const NativeStream& s) { return s.major_type == av::kMajorTypeVideo; });
  if (video == streams.end()) return std::unexpected(no_video_error());
  std::uint32_t stream = video->stream_index;
  VideoStreamFormat format = read_video_format(path, video->media_type);
  double duration = reader_duration(reader);
  (void)reader.set_stream_selection(av::kAllStreams, false);
  (void)reader.set_stream_selection(stream, true);

  // Sizes: the reader's output is already turned by the format rotation.
  bool format_turned = format.format_rotation % 180 == 90;
  std::uint32_t w = format_turned ? format.height : format.width;
  std::uint32_t h = format_turned ? format.width : format.height;
  double longest = std::max<double>(std::max(format.width, format.height), 1);
  double wanted = longest_side < 3 ? 2 : longest_side;
  double scale = std::min(wanted / longest, 1.0);
  std::uint32_t target_width = std::max<std::uint32_t>(round_clamped_u32(w * scale), 1);
  std::uint32_t target_height = std::max<std::uint32_t>(round_clamped_u32(h * scale), 1);
  auto requested = [](std::uint32_t target, std::uint32_t side) {
    std::uint32_t r = static_cast<std::uint32_t>(std::min<std::uint64_t>(2ull * target, side)) & ~1u;
    return r < 3 ? 2u : r;
  };
  std::uint32_t request_width = requested(target_width, w);
  std::uint32_t request_height = requested(target_height, h);

  bool accepted = false;
  for (auto [cw, ch] : {std::pair{request_width, request_height}, std::pair{0u, 0u}}) {
    auto type = video_media_type(av::kVideoRgb32, cw, ch);
    if (!type) return std::unexpected(frame_reader_setup_error(type.error()));
    if (set_stream_type(reader, stream, *type)) {
      accepted = true;
      break;
    }
  }
  if (!accepted) return std::unexpected(unplayable_video_message(format));

  auto current = reader.current_media_type(stream);
  if (!current) return std::unexpected(frame_reader_setup_error(current.error()));
  OutputShape shape;
  auto size = frame_size_of(*current);
  shape.width = size ? size->first : w;
  shape.height = size ? size->second : h;
  auto stride = current->get_uint32(av::AttributeKey::default_stride);
  shape.stride = stride ? static_cast<std::int32_t>(*stride) : static_cast<std::int32_t>(shape.width * 4);

  double t = duration > 0 ? std::clamp(seconds, 0.0, std::max(duration - 0.001, 0.0)) : std::max(seconds, 0.0);
  if (std::isnan(t)) t = 0;
  if (t > 0) (void)seek_reader(reader, t);
  double tolerance = 0.5 / std::max(format.frame_rate, 1.0);
  double lo = t - tolerance;
  double hi = t + tolerance;
  auto started = std::chrono::steady_clock::now();

  std::optional<KeptSample> kept;
  std::optional<KeptSample> chosen;
  while (!chosen) {
    auto read = reader.read_sample(stream, 0);
    if (!read || (read->flags & av::kReadError) != 0) break;
    if ((read->flags & av::kReadCurrentMediaTypeChanged) != 0) {
      if (auto changed = reader.current_media_type(stream)) {
        if (auto new_size = frame_size_of(*changed)) {
          shape.width = new_size->first;
          shape.height = new_size->second;
        }
        auto new_stride = changed->get_uint32(av::AttributeKey::default_stride);
        shape.stride = new_stride ? static_cast<std::int32_t>(*new_stride) : static_cast<std::int32_t>(shape.width * 4);
      }
    }
    if (!read->sample) {
      if ((read->flags & av::kReadEndOfStream) != 0) break;
      continue;
    }
    double ts = units_to_seconds(read->timestamp);
    if (ts > hi && kept) {
      chosen = std::move(kept);
      break;
    }
    kept.reset();
    KeptSample newest{std::move(*read->sample), shape};
    bool over_budget = std::chrono::steady_clock::now() - started > budget;
    if (ts >= lo || over_budget || (read->flags & av::kReadEndOfStream) != 0) {
      chosen = std::move(newest);
    } else {
      kept = std::move(newest);
    }
  }
  if (!chosen) chosen = std::move(kept);
  if (!chosen) return std::unexpected("No picture could be read from this video.");

  auto image = frame_to_rgba(chosen->sample, chosen->shape.width, chosen->shape.height, chosen->shape.stride);
  if (!image) return image;
  if (image->width != target_width || image->height != target_height) {
    *image = resize_image(*image, target_width, target_height);
  }
  int turn = (static_cast<int>(format.effective_rotation) - static_cast<int>(format.format_rotation)) % 360;
  if (turn < 0) turn += 360;
  if (turn != 0) *image = rotate_by_angle(*image, static_cast<std::uint32_t>(turn));
  return image;
}

}  // namespace fotarium::media
