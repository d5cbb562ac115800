// The PCM rate and channel converter (see pcm.h).
#include "media/pcm.h"

#include <algorithm>
#include <cmath>

namespace fotarium::media {

namespace {

bool passes_through(const PcmConverter& c) {
  return c.source_rate == c.target_rate && c.source_channels == c.target_channels;
}

std::int16_t to_sample(float value) {
  return static_cast<std::int16_t>(std::clamp(std::round(value), -32768.0f, 32767.0f));
}

// One source frame at the target channel count.
void map_frame(const std::int16_t* s, std::uint32_t a, std::uint32_t d, float* out) {
  constexpr float k = 0.707f;
  std::fill(out, out + d, 0.0f);
  if (a == d) {
    for (std::uint32_t c = 0; c < d; ++c) out[c] = s[c];
  } else if (a == 1) {
    std::fill(out, out + d, static_cast<float>(s[0]));
  } else if (d == 1) {
    float sum = 0;
    for (std::uint32_t c = 0; c < a; ++c) sum += s[c];
    out[0] = sum / static_cast<float>(a);
  } else if (a == 2) {
    out[0] = 0.5f * s[0];
    out[1] = 0.5f * s[1];
  } else if (a <= 4) {
    out[0] = 0.5f * (s[0] + k * s[2]);
    out[1] = 0.5f * (s[1] + k * s[2]);
  } else if (a == 5) {
    out[0] = 0.5f * (s[0] + k * s[2] + k * s[4]);
    out[1] = 0.5f * (s[1] + k * s[2]);
  } else {
    out[0] = 0.5f * (s[0] + k * s[2] + k * s[4]);
    out[1] = 0.5f * (s[1] + k * s[2] + k * s[5]);
  }
}

}  // namespace

PcmConverter make_pcm_converter(std::uint32_t source_rate, std::uint32_t source_channels, std::uint32_t target_rate,
                                std::uint32_t target_channels) {
  PcmConverter converter;
  converter.source_rate = source_rate;
  converter.source_channels = source_channels;
  converter.target_rate = target_rate;
  converter.target_channels = target_channels;
  return converter;
}

std::vector<std::int16_t> pcm_converter_push(PcmConverter& c, std::span<const std::int16_t> samples) {
  if (passes_through(c)) return std::vector<std::int16_t>(samples.begin(), samples.end());
  const std::size_t frames = samples.size() / c.source_channels;
  const std::size_t d = c.target_channels;
  std::size_t old = c.pending.size();
  c.pending.resize(old + frames * d);
  for (std::size_t f = 0; f < frames; ++f) {
    map_frame(samples.data() + f * c.source_channels, c.source_channels, c.target_channels, c.pending.data() + old + f * d);
  }
  const std::size_t pending_frames = c.pending.size() / d;
  const double step = static_cast<double>(c.source_rate) / c.target_rate;
  std::vector<std::int16_t> out;
  std::size_t i = 0;
  for (;;) {
    const double x = c.position - c.base;
    i = x < 0 ? 0 : static_cast<std::size_t>(std::floor(x));
    if (i + 1 >= pending_frames) break;
    const float t = static_cast<float>(x - static_cast<double>(i));
    for (std::size_t ch = 0; ch < d; ++ch) {
      const float p0 = c.pending[i * d + ch], p1 = c.pending[(i + 1) * d + ch];
      out.push_back(to_sample(p0 + (p1 - p0) * t));
    }
    c.position += step;
  }
  const std::size_t drop = std::min(i, pending_frames);
  c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<std::ptrdiff_t>(drop * d));
  c.base += static_cast<double>(drop);
  return out;
}

std::vector<std::int16_t> pcm_converter_finish(PcmConverter& c) {
  std::vector<std::int16_t> out;
  if (passes_through(c)) return out;
  const std::size_t d = c.target_channels;
  const std::size_t pending_frames = c.pending.size() / d;
  const double step = static_cast<double>(c.source_rate) / c.target_rate;
  for (;;) {
    const double x = std::floor(c.position - c.base);
    if (x < 0 || x >= static_cast<double>(pending_frames)) break;
    const auto i = static_cast<std::size_t>(x);
    for (std::size_t ch = 0; ch < d; ++ch) out.push_back(to_sample(c.pending[i * d + ch]));
    c.position += step;
  }
  c.pending.clear();
  return out;
}

}  // namespace fotarium::media
