// The converter of sample rates and channel counts for 16-bit PCM that sound decoding
// and transcoding share: channels mapped in WAVE order, rates changed by linear
// interpolation.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fotarium::media {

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

// Interleaved samples at the source layout in; interleaved whole frames at the target
// layout out (possibly none: the converter keeps what it still needs).
std::vector<std::int16_t> pcm_converter_push(PcmConverter& converter, std::span<const std::int16_t> samples);

// The last output frames, after the last push.
std::vector<std::int16_t> pcm_converter_finish(PcmConverter& converter);

}  // namespace fotarium::media
