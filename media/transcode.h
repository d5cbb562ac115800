// Re-encoded copies of videos: a new MP4 with H.264 or HEVC video at a chosen size, bit
// rate and (lower) frame rate, optionally trimmed, optionally with AAC sound, optionally
// with every picture passed through the caller's filter. The source is decoded to NV12
// and 16-bit PCM and encoded by the MP4 writer's streams.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace fotarium::media {

// Called with each written picture's NV12 bytes (width × height × 3 / 2), width and
// height; what it leaves in the bytes is encoded.
using FrameFilter = std::function<void(std::span<std::uint8_t> nv12, std::uint32_t width, std::uint32_t height)>;

struct TranscodeSettings {
  std::optional<double> frame_rate;            // used when above 0 and more than 0.01 below the source's
  std::optional<double> start;                 // first second copied; negative counts as 0
  std::optional<double> end;                   // where the copy stops; used when after the start
  std::optional<std::uint32_t> sound_bitrate;  // absent: the copy has no sound
  std::shared_ptr<FrameFilter> frame_filter;
  std::uint32_t width = 0;  // in display orientation; at least 16, made even
  std::uint32_t height = 0;
  std::uint32_t video_bitrate = 0;  // raised to 50000 when below
  bool keep_location = false;
  bool hevc = false;
};

// Makes the copy at `destination`. `cancel` is read before every sample; `progress`
// receives a fraction in 0 … 1 after every written picture and 1.0 once at the end of a
// success. The copy is hidden while written; a failed or cancelled copy is deleted.
// Source and destination are compared as files (the same file under another path, a
// link, counts as the same), and the source is never deleted.
// Errors: "The copy’s size is too small.", "The copy can’t replace the original.",
// "Cancelled", and the reading, set-up and writing sentences of each step.
std::expected<void, std::string> transcode_video(const std::filesystem::path& source,
                                                 const std::filesystem::path& destination,
                                                 const TranscodeSettings& settings,
                                                 const std::atomic<bool>& cancel,
                                                 const std::function<void(double)>& progress);

}  // namespace fotarium::media
