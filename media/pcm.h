// Sound decoded into memory as interleaved signed 16-bit samples at the rate and channel
// count the caller asks for, and the converter of rates and channel counts that sound
// decoding and transcoding share.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fotarium::media {

// Interleaved frames (all channels of frame 0, then frame 1, ...) in WAVE channel order
// (front left, front right, centre, low-frequency, back left, back right, ...); always a
// whole number of frames; no header.
using SoundBuffer = std::vector<std::int16_t>;

// Converts a stream of interleaved 16-bit frames to another rate (linear interpolation)
// and channel count (the down-mix table below). One per stream; rates and channel counts
// are at least 1.
struct PcmConverter {
  std::vector<float> pending;  // at the target channel count, still at the source rate
  double base = 0;             // pending frames already dropped from the front
  double position = 0;         // source-frame position of the next output frame
  std::uint32_t source_rate = 1;
  std::uint32_t source_channels = 1;
  std::uint32_t target_rate = 1;
  std::uint32_t target_channels = 1;
};

PcmConverter make_pcm_converter(std::uint32_t source_rate, std::uint32_t source_channels, std::uint32_t target_rate,
                                std::uint32_t target_channels);

// Converts what can be converted now; keeps what the next interpolation still needs.
std::vector<std::int16_t> pcm_converter_push(PcmConverter& converter, std::span<const std::int16_t> samples);
// The last frames, after the last push.
std::vector<std::int16_t> pcm_converter_finish(PcmConverter& converter);

// One source frame at the target channel count: copies, mono spread, mean to mono, or
// the stereo down-mix of centre and back channels.
void map_channels(std::span<const float> source, std::span<float> target);

// The whole sound of a file at `rate` (at least 8000) and `channels` (1 to 8).
std::expected<SoundBuffer, std::string> decode_sound(const std::filesystem::path& path, std::uint32_t rate,
                                                     std::uint32_t channels);

}  // namespace fotarium::media
