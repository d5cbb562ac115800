// Frame-by-frame video decoding (see video_decoder.h).
#include "media/video_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "media/media_errors.h"
#include "media/media_types.h"
#include "platform/av/source_reader.h"
#include "platform/av/transforms.h"

namespace fotarium::media {

namespace {

std::string video_open_error(platform::FailureCode code) { return error_with_code("The video couldn’t be opened", code); }

constexpr std::string_view kSoftwareName = "FFmpeg";
constexpr std::string_view kHardwareName = "FFmpeg hardware decoder";
const std::vector<std::string> kHardwareDevices = {"cuda", "vaapi"};

std::atomic<std::uint64_t> last_hardware_use{0};

std::chrono::steady_clock::time_point process_start() {
  static const auto start = std::chrono::steady_clock::now();
  return start;
}

void stamp_hardware_use() {
  auto elapsed = std::chrono::steady_clock::now() - process_start();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  last_hardware_use.store(static_cast<std::uint64_t>(std::max<std::int64_t>(ms, 0)) + 1);
}

// A side fitted by the scale: rounded half away from zero, clamped, made even, at least 2.
std::uint32_t fitted_side(double side, double scale) {
  std::uint32_t value = round_clamped_u32(side * scale);
  value &= ~1u;
  return value < 3 ? 2 : value;
}

class ReaderVideoDecoder final : public VideoDecoder {
 public:
  ReaderVideoDecoder(std::unique_ptr<av::SourceReader> reader, std::uint32_t stream, DecoderFacts facts,
                     std::uint32_t width, std::uint32_t height, std::int32_t pitch, bool hardware)
      : reader_(std::move(reader)),
        stream_(stream),
        facts_(facts),
        width_(width),
        height_(height),
        pitch_(pitch),
        hardware_(hardware) {}

  const DecoderFacts& facts() const override { return facts_; }

  std::expected<std::optional<Nv12Frame>, std::string> next_frame() override {
    if (hardware_) stamp_hardware_use();
    while (true) {
      auto read = reader_->read_sample(stream_, 0);
      if (!read) return std::unexpected(video_read_error(read.error()));
      if ((read->flags & av::kReadError) != 0) return std::unexpected("The video couldn’t be read.");
      if ((read->flags & av::kReadCurrentMediaTypeChanged) != 0) {
        if (auto type = reader_->current_media_type(stream_)) {
          if (auto size = frame_size_of(*type)) {
            width_ = size->first;
            height_ = size->second;
          }
          auto stride = type->get_uint32(av::AttributeKey::default_stride);
          pitch_ = stride ? static_cast<std::int32_t>(*stride) : static_cast<std::int32_t>(width_);
        }
      }
      if (read->sample) {
        double t = units_to_seconds(read->sample->time);
        if (t < skip_before_) continue;
        return convert(*read->sample, t);
      }
      if ((read->flags & av::kReadEndOfStream) != 0) return std::optional<Nv12Frame>{};
    }
  }

  std::expected<void, std::string> seek(double seconds) override {
    if (auto moved = seek_reader(*reader_, seconds); !moved) {
      return std::unexpected(video_read_error(moved.error()));
    }
    skip_before_ = seconds - 0.25 / std::max(facts_.frame_rate, 1.0);
    return {};
  }

 private:
  std::expected<std::optional<Nv12Frame>, std::string> convert(const av::Sample& sample, double t) {
    std::uint32_t w = width_ & ~1u;
    std::uint32_t h = height_ & ~1u;
    auto locked = lock_frame_buffer(sample, pitch_);
    if (!locked) return std::unexpected(video_read_error(locked.error()));
    Nv12Frame frame;
    frame.luma.assign(static_cast<std::size_t>(w) * h, 0);
    frame.chroma.assign(static_cast<std::size_t>(w) * h / 2, 0);
    for (std::uint32_t row = 0; row < h; ++row) {
      std::memcpy(frame.luma.data() + static_cast<std::size_t>(row) * w,
                  locked->top_row() + static_cast<std::ptrdiff_t>(row) * locked->pitch(), w);
    }
    for (std::uint32_t row = 0; row < height_ / 2 && row < h / 2; ++row) {
      std::memcpy(frame.chroma.data() + static_cast<std::size_t>(row) * w,
                  locked->top_row() + static_cast<std::ptrdiff_t>(height_ + row) * locked->pitch(), w);
    }
    (void)locked->unlock();
    frame.time = t;
    frame.width = w;
    frame.height = h;
    return frame;
  }

  std::unique_ptr<av::SourceReader> reader_;
  std::uint32_t stream_;
  DecoderFacts facts_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::int32_t pitch_;
  bool hardware_;
  double skip_before_ = std::numeric_limits<double>::lowest();
};

std::expected<std::unique_ptr<VideoDecoder>, std::string> open_reader_decoder(const std::filesystem::path& path,
                                                                              std::uint32_t max_width,
                                                                              std::uint32_t max_height,
                                                                              bool hardware) {
  auto attributes = create_attribute_store();
  if (!attributes) return std::unexpected(video_open_error(attributes.error()));
  (void)attributes->set_uint32(av::AttributeKey::enable_advanced_video_processing, 1);
  if (hardware) (void)attributes->set_uint32(av::AttributeKey::enable_hardware_transforms, 1);
  auto reader = av::create_source_reader_from_path(path, &*attributes);
  if (!reader) return std::unexpected(video_open_error(reader.error()));
  std::vector<NativeStream> streams = list_native_streams(**reader);
  auto video = std::find_if(streams.begin(), streams.end(),
                            [](const NativeStream& s) { return s.major_type == av::kMajorTypeVideo; });
  if (video == streams.end()) return std::unexpected(no_video_error());
  std::uint32_t stream = video->stream_index;
  auto size = frame_size_of(video->media_type).value_or(std::pair{0u, 0u});
  auto rate = video->media_type.get_ratio(av::AttributeKey::frame_rate).value_or(std::pair{30u, 1u});
  double frame_rate = static_cast<double>(rate.first) / (rate.second <= 1 ? 1 : rate.second);
  (void)(*reader)->set_stream_selection(av::kAllStreams, false);
  (void)(*reader)->set_stream_selection(stream, true);

  auto raised = [](double v) { return v < 3 ? 2.0 : v; };
  double w = raised(size.first), h = raised(size.second);
  double m = raised(max_width), n = raised(max_height);
  double sx = m / w, sy = n / h;
  double scale = std::isnan(sx) ? sy : std::isnan(sy) ? sx : std::min(sx, sy);
  scale = std::min(scale, 1.0);
  std::uint32_t target_width = fitted_side(w, scale);
  std::uint32_t target_height = fitted_side(h, scale);

  bool accepted = false;
  for (auto [cw, ch] : {std::pair{target_width, target_height}, std::pair{size.first & ~1u, size.second & ~1u}}) {
    auto type = video_media_type(av::kVideoNv12, cw, ch);
    if (!type) return std::unexpected(video_setup_error(type.error()));
    if (set_stream_type(**reader, stream, *type)) {
      accepted = true;
      break;
    }
  }
  if (!accepted) return std::unexpected("This system has no decoder for this video.");
  auto current = (*reader)->current_media_type(stream);
  if (!current) return std::unexpected(video_setup_error(current.error()));
  if (hardware && !current->contains(av::AttributeKey::hardware_url)) {
    return std::unexpected("The hardware decoder can’t read this video.");
  }
  auto output = frame_size_of(*current).value_or(std::pair{target_width, target_height});
  auto stride = current->get_uint32(av::AttributeKey::default_stride);
  std::int32_t pitch = stride ? static_cast<std::int32_t>(*stride) : static_cast<std::int32_t>(output.first);

  DecoderFacts facts;
  facts.name = hardware ? kHardwareName : kSoftwareName;
  facts.frame_rate = frame_rate;
  facts.duration = reader_duration(**reader);
  facts.width = size.first;
  facts.height = size.second;
  return std::make_unique<ReaderVideoDecoder>(std::move(*reader), stream, facts, output.first, output.second, pitch,
                                              hardware);
}

}  // namespace

std::expected<std::unique_ptr<VideoDecoder>, std::string> open_mf_video_decoder(const std::filesystem::path& path,
                                                                                std::uint32_t max_width,
                                                                                std::uint32_t max_height) {
  return open_reader_decoder(path, max_width, max_height, false);
}

std::expected<std::unique_ptr<VideoDecoder>, std::string> open_nvdec_video_decoder(const std::filesystem::path& path,
                                                                                   std::uint32_t max_width,
                                                                                   std::uint32_t max_height) {
  if (av::openable_hardware_devices(kHardwareDevices).empty()) {
    return std::unexpected("The hardware decoder isn’t available on this PC.");
  }
  return open_reader_decoder(path, max_width, max_height, true);
}

bool video_decoder_choice() {
  const char* choice = std::getenv("ZT_VDEC");
  if (choice != nullptr && std::strcmp(choice, "mf") == 0) return false;
  static const bool available = !av::openable_hardware_devices(kHardwareDevices).empty();
  return available;
}

std::expected<std::unique_ptr<VideoDecoder>, std::string> open_video_decoder(const std::filesystem::path& path,
                                                                             std::uint32_t max_width,
                                                                             std::uint32_t max_height) {
  if (video_decoder_choice()) {
    if (auto hardware = open_nvdec_video_decoder(path, max_width, max_height)) return hardware;
  }
  return open_mf_video_decoder(path, max_width, max_height);
}

std::optional<double> gpu_warm_up() {
  auto started = std::chrono::steady_clock::now();
  auto devices = av::openable_hardware_devices(kHardwareDevices);
  if (devices.empty() || !av::touch_hardware_device(devices.front())) return std::nullopt;
  stamp_hardware_use();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

std::uint64_t nvdec_last_use_ms() { return last_hardware_use.load(); }

std::vector<std::uint8_t> nv12_to_rgba(const Nv12Frame& frame) {
  std::size_t width = frame.width;
  std::vector<std::uint8_t> rgba(width * frame.height * 4);
  auto clamp_byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
  for (std::size_t y = 0; y < frame.height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      float luma = frame.luma[y * width + x];
      std::size_t c = width * (y / 2) + (x & ~std::size_t{1});
      float u = static_cast<float>(frame.chroma[c]) - 128.0f;
      float v = static_cast<float>(frame.chroma[c + 1]) - 128.0f;
      float e = (luma - 16.0f) * 1.164f;
      std::uint8_t* out = rgba.data() + (y * width + x) * 4;
      out[0] = clamp_byte(e + 1.793f * v);
      out[1] = clamp_byte(e - 0.213f * u - 0.533f * v);
      out[2] = clamp_byte(e + 2.112f * u);
      out[3] = 255;
    }
  }
  return rgba;
}

}  // namespace fotarium::media
