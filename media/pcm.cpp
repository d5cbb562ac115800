// Sound decoding and PCM conversion (see pcm.h).
#include "media/pcm.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/media_errors.h"
#include "media/media_types.h"
#include "platform/av/source_reader.h"

namespace fotarium::media {

namespace {

constexpr const char* kUndecodableSound = "This file’s sound format can’t be decoded on this PC.";

std::int16_t to_sample(float value) {
  float rounded = std::round(value);  // halves away from zero
  return static_cast<std::int16_t>(std::clamp(rounded, -32768.0f, 32767.0f));
}

bool pass_through(const PcmConverter& c) {
  return c.source_rate == c.target_rate && c.source_channels == c.target_channels;
}

double step_of(const PcmConverter& c) { return static_cast<double>(c.source_rate) / c.target_rate; }

// "This file can’t be found." when the path names no file, else the sound can't be read.
std::string file_test_error(const std::filesystem::path& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0 || S_ISDIR(facts.st_mode)) return file_not_found_error();
  return "This file’s sound can’t be read.";
}

}  // namespace

PcmConverter make_pcm_converter(std::uint32_t source_rate, std::uint32_t source_channels, std::uint32_t target_rate,
                                std::uint32_t target_channels) {
  PcmConverter converter;
  converter.source_rate = std::max<std::uint32_t>(source_rate, 1);
  converter.source_channels = std::max<std::uint32_t>(source_channels, 1);
  converter.target_rate = std::max<std::uint32_t>(target_rate, 1);
  converter.target_channels = std::max<std::uint32_t>(target_channels, 1);
  return converter;
}

void map_channels(std::span<const float> s, std::span<float> d) {
  std::size_t a = s.size();
  std::size_t n = d.size();
  if (a == n) {
    std::copy(s.begin(), s.end(), d.begin());
    return;
  }
  if (a == 1) {
    std::fill(d.begin(), d.end(), s[0]);
    return;
  }
  if (n == 1) {
    float sum = 0;
    for (float v : s) sum += v;
    d[0] = sum / static_cast<float>(a);
    return;
  }
  constexpr float k = 0.707f;
  std::fill(d.begin(), d.end(), 0.0f);
  if (a == 2) {
    d[0] = 0.5f * s[0];
    d[1] = 0.5f * s[1];
  } else if (a == 3 || a == 4) {
    d[0] = 0.5f * (s[0] + k * s[2]);
    d[1] = 0.5f * (s[1] + k * s[2]);
  } else if (a == 5) {
    d[0] = 0.5f * (s[0] + k * s[2] + k * s[4]);
    d[1] = 0.5f * (s[1] + k * s[2]);
  } else {
    d[0] = 0.5f * (s[0] + k * s[2] + k * s[4]);
    d[1] = 0.5f * (s[1] + k * s[2] + k * s[5]);
  }
}

std::vector<std::int16_t> pcm_converter_push(PcmConverter& c, std::span<const std::int16_t> samples) {
  if (pass_through(c)) return std::vector<std::int16_t>(samples.begin(), samples.end());
  std::size_t source_frames = samples.size() / c.source_channels;
  std::vector<float> source(c.source_channels);
  std::size_t first_new = c.pending.size();
  c.pending.resize(first_new + source_frames * c.target_channels);
  for (std::size_t f = 0; f < source_frames; ++f) {
    for (std::size_t ch = 0; ch < c.source_channels; ++ch) source[ch] = samples[f * c.source_channels + ch];
    map_channels(source, std::span<float>(c.pending.data() + first_new + f * c.target_channels, c.target_channels));
  }
  std::size_t frames = c.pending.size() / c.target_channels;
  double step = step_of(c);
  std::vector<std::int16_t> out;
  std::size_t i = 0;
  while (true) {
    double x = c.position - c.base;
    i = x < 0 ? 0 : static_cast<std::size_t>(std::floor(x));
    if (i + 1 >= frames) break;
    float t = static_cast<float>(x - static_cast<double>(i));
    const float* p0 = c.pending.data() + i * c.target_channels;
    const float* p1 = p0 + c.target_channels;
    for (std::size_t ch = 0; ch < c.target_channels; ++ch) out.push_back(to_sample(p0[ch] + (p1[ch] - p0[ch]) * t));
    c.position += step;
  }
  std::size_t dropped = std::min(i, frames);
  c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<std::ptrdiff_t>(dropped * c.target_channels));
  c.base += static_cast<double>(dropped);
  return out;
}

std::vector<std::int16_t> pcm_converter_finish(PcmConverter& c) {
  std::vector<std::int16_t> out;
  if (pass_through(c)) return out;
  std::size_t frames = c.pending.size() / c.target_channels;
  double step = step_of(c);
  while (true) {
    double x = std::floor(c.position - c.base);
    if (x < 0 || x >= static_cast<double>(frames)) break;
    const float* p = c.pending.data() + static_cast<std::size_t>(x) * c.target_channels;
    for (std::size_t ch = 0; ch < c.target_channels; ++ch) out.push_back(to_sample(p[ch]));
    c.position += step;
  }
  c.pending.clear();
  return out;
}

std::expected<SoundBuffer, std::string> decode_sound(const std::filesystem::path& path, std::uint32_t rate,
                                                     std::uint32_t channels) {
  if (rate < 8000 || channels < 1 || channels > 8) return std::unexpected("The sound format asked for isn’t supported.");
  auto opened = av::create_source_reader_from_path(path, nullptr);
  if (!opened) return std::unexpected(file_test_error(path));
  av::SourceReader& reader = **opened;
  std::vector<NativeStream> streams = list_native_streams(reader);
  auto audio = std::find_if(streams.begin(), streams.end(),
                            [](const NativeStream& s) { return s.major_type == av::kMajorTypeAudio; });
  if (audio == streams.end()) return std::unexpected("This file has no sound.");
  std::uint32_t stream = audio->stream_index;
  (void)reader.set_stream_selection(av::kAllStreams, false);
  (void)reader.set_stream_selection(stream, true);

  auto asked = pcm_media_type(rate, channels);
  if (!asked || !set_stream_type(reader, stream, *asked)) {
    // The decoder keeps its own rate and channels; the converter below changes them.
    auto own = pcm_media_type(0, 0);
    if (!own) return std::unexpected(file_test_error(path));
    if (!set_stream_type(reader, stream, *own)) return std::unexpected(kUndecodableSound);
  }
  auto current = reader.current_media_type(stream);
  if (!current) return std::unexpected(file_test_error(path));
  std::uint32_t source_rate = std::max<std::uint32_t>(sound_sample_rate(*current).value_or(rate), 1);
  std::uint32_t source_channels = std::max<std::uint32_t>(sound_channel_count(*current).value_or(channels), 1);
  auto bits = sound_bits_per_sample(*current);
  if (bits && *bits != 16) return std::unexpected(kUndecodableSound);

  PcmConverter converter = make_pcm_converter(source_rate, source_channels, rate, channels);
  SoundBuffer sound;
  std::vector<std::int16_t> samples;
  while (true) {
    auto read = reader.read_sample(stream, 0);
    if (!read) return std::unexpected(sound_read_error(read.error()));
    if ((read->flags & av::kReadError) != 0) return std::unexpected("Reading the sound stopped: the decoder failed.");
    if (read->sample) {
      auto bytes = sample_bytes(*read->sample);
      if (!bytes) return std::unexpected(sound_read_error(bytes.error()));
      // Whole samples of whole frames; the rest of a buffer is dropped, not carried over.
      std::size_t count = bytes->size() / 2;
      count -= count % source_channels;
      samples.resize(count);
      std::memcpy(samples.data(), bytes->data(), count * 2);
      auto out = pcm_converter_push(converter, samples);
      sound.insert(sound.end(), out.begin(), out.end());
    }
    if ((read->flags & av::kReadEndOfStream) != 0) {
      auto out = pcm_converter_finish(converter);
      sound.insert(sound.end(), out.begin(), out.end());
      return sound;
    }
  }
}

}  // namespace fotarium::media
