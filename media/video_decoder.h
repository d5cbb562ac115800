// Frame-by-frame video decoding: a file's pictures one after the other as NV12 frames
// already fitted into a size box, with seeking. Two backends: decoding on the processor,
// and decoding on a hardware device (CUDA or VA-API) when one opens here;
// open_video_decoder picks the hardware one when wanted and falls back to the processor
// without a word.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::media {

struct DecoderFacts {
  std::string_view name;  // "FFmpeg" or "FFmpeg hardware decoder"
  double frame_rate = 30;
  double duration = 0;
  std::uint32_t width = 0;  // the stream's own frame size
  std::uint32_t height = 0;
};

// One decoded picture: width × height luma bytes, then height / 2 rows of interleaved
// U, V bytes, rows of exactly `width` bytes, top row first; both sides even.
struct Nv12Frame {
  std::vector<std::uint8_t> luma;
  std::vector<std::uint8_t> chroma;
  double time = 0;  // seconds
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;
  virtual const DecoderFacts& facts() const = 0;
  // The next picture in presentation order; nothing at the end of the stream.
  virtual std::expected<std::optional<Nv12Frame>, std::string> next_frame() = 0;
  // The next picture is then the first at or after `seconds` less a quarter frame.
  virtual std::expected<void, std::string> seek(double seconds) = 0;
};

inline constexpr std::uint32_t kNoSizeLimit = 4294967295u;

// The processor backend: pictures fitted into max_width × max_height, never enlarged.
std::expected<std::unique_ptr<VideoDecoder>, std::string> open_mf_video_decoder(const std::filesystem::path& path,
                                                                                std::uint32_t max_width,
                                                                                std::uint32_t max_height);

// The hardware backend; fails when no hardware device decodes this video here.
std::expected<std::unique_ptr<VideoDecoder>, std::string> open_nvdec_video_decoder(const std::filesystem::path& path,
                                                                                   std::uint32_t max_width,
                                                                                   std::uint32_t max_height);

// True when the hardware backend is wanted: unless ZT_VDEC is exactly "mf", whether a
// hardware device opens here (asked once per process).
bool video_decoder_choice();

// The hardware backend when video_decoder_choice says so and it opens, else the
// processor backend.
std::expected<std::unique_ptr<VideoDecoder>, std::string> open_video_decoder(const std::filesystem::path& path,
                                                                             std::uint32_t max_width,
                                                                             std::uint32_t max_height);

// Wakes the hardware device; the milliseconds it took, nothing without a device.
std::optional<double> gpu_warm_up();

// Milliseconds since the process's start instant, plus 1, at the last use of the hardware
// backend; 0 before the first.
std::uint64_t nvdec_last_use_ms();

// The frame as RGBA bytes (BT.709, limited range).
std::vector<std::uint8_t> nv12_to_rgba(const Nv12Frame& frame);

}  // namespace fotarium::media
