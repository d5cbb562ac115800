// MP4 files made by encoding RGBA frames and 16-bit sound (see video_writer.h).
#include "media/video_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "core/parallel.h"
#include "media/band_threads.h"
#include "media/hidden_files.h"
#include "media/media_errors.h"
#include "media/media_types.h"
#include "media/quicktime_edit.h"
#include "media/video_probe.h"

namespace fotarium::media {

namespace {

constexpr const char* kAlreadyFinished = "The video is already finished.";

using platform::FailureCode;

constexpr std::uint32_t kSoundChunkFrames = 4096;

bool hardware_allowed() { return std::getenv("ZT_MEDIA_NO_HARDWARE") == nullptr; }

// Deletes a failed or abandoned output; failures of the clean-up are of no use to anyone.
void remove_output(const std::filesystem::path& path) {
  if (path.empty()) return;
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) return;
  set_file_hidden(path, false);
  std::filesystem::remove(path, ignored);
}

// A sample of one memory buffer holding `bytes`, at the given time and duration.
std::expected<av::Sample, FailureCode> sample_of(std::span<const std::uint8_t> bytes, UnitSpan span) {
  std::shared_ptr<av::MediaBuffer> buffer = av::create_memory_buffer(bytes.size());
  auto lock = buffer->lock();
  if (!lock) return std::unexpected(lock.error());
  std::memcpy(lock->data, bytes.data(), bytes.size());
  if (auto unlocked = buffer->unlock(); !unlocked) return std::unexpected(unlocked.error());
  if (auto length = buffer->set_current_length(bytes.size()); !length) return std::unexpected(length.error());
  av::Sample sample;
  sample.time = span.time;
  sample.duration = span.duration;
  sample.add_buffer(std::move(buffer));
  return sample;
}

// One attempt at opening: everything made so far is released when it fails.
std::expected<VideoWriter, std::string> open_attempt(const std::filesystem::path& path,
                                                     const VideoWriterSettings& settings, bool hardware) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  auto sink = create_sink_writer(path, hardware);
  if (!sink) return std::unexpected(error_with_code("The video file couldn’t be created", sink.error()));
  auto input = video_media_type(av::kVideoNv12, settings.width, settings.height);
  if (!input) return std::unexpected(video_setup_error(input.error()));
  if (auto rate = input->set_ratio(av::AttributeKey::frame_rate, settings.fps, 1); !rate) {
    return std::unexpected(video_setup_error(rate.error()));
  }
  (void)input->set_uint32(av::AttributeKey::default_stride, settings.width);
  set_bt709_colour(*input);
  auto video = add_video_stream(**sink, *input, settings.width, settings.height, static_cast<double>(settings.fps),
                                std::max<std::uint32_t>(settings.bitrate, 100000), settings.hevc);
  if (!video) return std::unexpected(video_encoder_error(video.error()));
  std::uint32_t sound = 0;
  if (settings.with_sound) {
    auto added = add_sound_stream(**sink, settings.sample_rate, settings.channels, settings.sound_bitrate);
    if (!added) return std::unexpected(sound_encoder_error(added.error()));
    sound = *added;
  }
  if (auto begun = (*sink)->begin_writing(); !begun) {
    return std::unexpected(error_with_code("The video couldn’t be started", begun.error()));
  }
  VideoWriter writer;
  writer.path = path;
  writer.encoder = encoder_display_name(**sink, *video);
  writer.has_sound_stream = settings.with_sound;
  writer.sound_stream = sound;
  writer.sink_writer = std::move(*sink);
  writer.settings = settings;
  writer.video_stream = *video;
  return writer;
}

}  // namespace

VideoWriter::VideoWriter(VideoWriter&& other) noexcept
    : path(std::move(other.path)),
      pending_sound(std::move(other.pending_sound)),
      encoder(std::move(other.encoder)),
      has_sound_stream(other.has_sound_stream),
      sound_stream(other.sound_stream),
      sink_writer(std::move(other.sink_writer)),
      frames_written(std::exchange(other.frames_written, kFinishedMark)),
      sound_frames_written(other.sound_frames_written),
      settings(other.settings),
      video_stream(other.video_stream) {
  other.path.clear();
}

VideoWriter& VideoWriter::operator=(VideoWriter&& other) noexcept {
  if (this != &other) {
    abandon();
    path = std::move(other.path);
    other.path.clear();
    pending_sound = std::move(other.pending_sound);
    encoder = std::move(other.encoder);
    has_sound_stream = other.has_sound_stream;
    sound_stream = other.sound_stream;
    sink_writer = std::move(other.sink_writer);
    frames_written = std::exchange(other.frames_written, kFinishedMark);
    sound_frames_written = other.sound_frames_written;
    settings = other.settings;
    video_stream = other.video_stream;
  }
  return *this;
}

VideoWriter::~VideoWriter() { abandon(); }

void VideoWriter::abandon() {
  if (frames_written == kFinishedMark) return;
  sink_writer.reset();
  remove_output(path);
  frames_written = kFinishedMark;
}

std::string sound_write_error_text(FailureCode code) {
  return error_with_code("The sound couldn’t be written", code);
}

std::uint32_t aac_bytes_per_second(std::uint32_t bitrate) {
  const std::uint32_t b = bitrate / 8;
  std::uint32_t best = 12000;
  for (std::uint32_t candidate : {12000u, 16000u, 20000u, 24000u}) {
    auto distance = [b](std::uint32_t v) { return v > b ? v - b : b - v; };
    if (distance(candidate) < distance(best)) best = candidate;
  }
  return best;
}

UnitSpan unit_span(std::uint64_t index, std::uint64_t count, std::uint32_t per_second) {
  const unsigned __int128 units = kUnitsPerSecond;
  const unsigned __int128 start = static_cast<unsigned __int128>(index) * units / per_second;
  const unsigned __int128 end = static_cast<unsigned __int128>(index + count) * units / per_second;
  return UnitSpan{static_cast<std::int64_t>(start), static_cast<std::int64_t>(end - start)};
}

void set_bt709_colour(av::MediaType& type) {
  (void)type.set_uint32(av::AttributeKey::transfer_function, 5);
  (void)type.set_uint32(av::AttributeKey::video_primaries, 2);
  (void)type.set_uint32(av::AttributeKey::yuv_matrix, 1);
  (void)type.set_uint32(av::AttributeKey::video_nominal_range, 2);
}

std::expected<std::unique_ptr<av::SinkWriter>, FailureCode> create_sink_writer(const std::filesystem::path& path,
                                                                                bool hardware) {
  av::AttributeStore attributes(4);
  (void)attributes.set_uint32(av::AttributeKey::enable_hardware_transforms, hardware ? 1 : 0);
  (void)attributes.set_guid(av::AttributeKey::transcode_container_type, av::kContainerMpeg4);
  return av::create_sink_writer_from_path(path, &attributes);
}

std::expected<std::uint32_t, FailureCode> add_video_stream(av::SinkWriter& writer, const av::MediaType& input_type,
                                                           std::uint32_t width, std::uint32_t height, double fps,
                                                           std::uint32_t bitrate, bool hevc) {
  av::MediaType output;
  auto [rate_numerator, rate_denominator] = frame_rate_ratio(fps);
  for (auto set : {output.set_guid(av::AttributeKey::major_type, av::kMajorTypeVideo),
                   output.set_guid(av::AttributeKey::subtype, hevc ? av::kVideoHevc : av::kVideoH264),
                   output.set_uint32(av::AttributeKey::avg_bitrate, bitrate),
                   output.set_ratio(av::AttributeKey::frame_size, width, height),
                   output.set_ratio(av::AttributeKey::frame_rate, rate_numerator, rate_denominator),
                   output.set_ratio(av::AttributeKey::pixel_aspect_ratio, 1, 1),
                   output.set_uint32(av::AttributeKey::interlace_mode, 2),
                   output.set_uint32(av::AttributeKey::mpeg2_profile, hevc ? 1 : 100)}) {
    if (!set) return std::unexpected(set.error());
  }
  set_bt709_colour(output);
  auto stream = writer.add_stream(output);
  if (!stream) return stream;
  auto parameters = create_attribute_store();
  if (!parameters) return std::unexpected(parameters.error());
  const double gop = std::round(2.0 * fps);
  const std::uint32_t gop_size = gop >= 4294967295.0 ? UINT32_MAX : std::max<std::uint32_t>(
                                                                         static_cast<std::uint32_t>(std::max(gop, 0.0)), 1);
  for (auto set : {parameters->set_uint32(av::AttributeKey::rate_control_mode, 0),
                   parameters->set_uint32(av::AttributeKey::mean_bit_rate, bitrate),
                   parameters->set_uint32(av::AttributeKey::gop_size, gop_size)}) {
    if (!set) return std::unexpected(set.error());
  }
  if (auto taken = writer.set_input_media_type(*stream, input_type, &*parameters); !taken) {
    return std::unexpected(taken.error());
  }
  return stream;
}

std::expected<std::uint32_t, FailureCode> add_sound_stream(av::SinkWriter& writer, std::uint32_t sample_rate,
                                                           std::uint32_t channels, std::uint32_t bitrate) {
  av::MediaType output;
  for (auto set : {output.set_guid(av::AttributeKey::major_type, av::kMajorTypeAudio),
                   output.set_guid(av::AttributeKey::subtype, av::kAudioAac),
                   output.set_uint32(av::AttributeKey::audio_bits_per_sample, 16),
                   output.set_uint32(av::AttributeKey::audio_samples_per_second, sample_rate),
                   output.set_uint32(av::AttributeKey::audio_num_channels, channels),
                   output.set_uint32(av::AttributeKey::audio_avg_bytes_per_second, aac_bytes_per_second(bitrate)),
                   output.set_uint32(av::AttributeKey::aac_payload_type, 0),
                   output.set_uint32(av::AttributeKey::aac_audio_profile_level_indication, 0x29)}) {
    if (!set) return std::unexpected(set.error());
  }
  auto input = pcm_media_type(sample_rate, channels);
  if (!input) return std::unexpected(input.error());
  auto stream = writer.add_stream(output);
  if (!stream) return stream;
  if (auto taken = writer.set_input_media_type(*stream, *input, nullptr); !taken) {
    return std::unexpected(taken.error());
  }
  return stream;
}

MediaSupport encoder_info() { return media_support(); }

std::string encoder_display_name(av::SinkWriter& writer, std::uint32_t stream) {
  for (std::uint32_t index = 0; index < 16; ++index) {
    auto transform = writer.transform_for_stream(stream, index);
    if (!transform) break;
    if (!writer.is_video_encoder(stream, index)) continue;
    if (auto name = read_string_attribute(*transform, av::AttributeKey::friendly_name)) return *name;
    const std::vector<EncoderEntry> encoders = encoder_info().h264_encoders;
    if (read_string_attribute(*transform, av::AttributeKey::hardware_url)) {
      auto hardware = std::find_if(encoders.begin(), encoders.end(), [](const EncoderEntry& e) { return e.hardware; });
      return hardware != encoders.end() ? hardware->name : "Hardware H.264 encoder";
    }
    auto software = std::find_if(encoders.begin(), encoders.end(), [](const EncoderEntry& e) { return !e.hardware; });
    if (software != encoders.end()) return software->name;
  }
  return "H264 Encoder MFT";
}

void rgba_to_nv12_band(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::uint32_t first_row,
                       std::uint32_t end_row, std::uint8_t* nv12) {
  const std::size_t w = width;
  for (std::size_t y = first_row; y < end_row; ++y) {
    const std::uint8_t* in = rgba + y * w * 4;
    std::uint8_t* out = nv12 + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      const std::int32_t r = in[4 * x], g = in[4 * x + 1], b = in[4 * x + 2];
      out[x] = static_cast<std::uint8_t>((11966 * r + 40254 * g + 4064 * b + 1081344) >> 16);
    }
  }
  std::uint8_t* chroma = nv12 + w * height;
  for (std::size_t j = first_row / 2; 2 * j < end_row; ++j) {
    const std::uint8_t* top = rgba + 2 * j * w * 4;
    const std::uint8_t* bottom = rgba + std::min<std::size_t>(2 * j + 1, height - 1) * w * 4;
    std::uint8_t* out = chroma + j * w;
    for (std::size_t i = 0; 2 * i < w; ++i) {
      const std::size_t left = 8 * i, right = std::min<std::size_t>(2 * i + 1, w - 1) * 4;
      const std::int64_t sr = top[left] + top[right] + bottom[left] + bottom[right];
      const std::int64_t sg = top[left + 1] + top[right + 1] + bottom[left + 1] + bottom[right + 1];
      const std::int64_t sb = top[left + 2] + top[right + 2] + bottom[left + 2] + bottom[right + 2];
      // Division truncates toward zero; the shift then floors.
      const std::int64_t u = 128 + (((-6597 * sr - 22188 * sg + 28784 * sb) / 4 + 32768) >> 16);
      const std::int64_t v = 128 + (((28784 * sr - 26147 * sg - 2637 * sb) / 4 + 32768) >> 16);
      out[2 * i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(u, 0, 255));
      out[2 * i + 1] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
    }
  }
}

std::expected<VideoWriter, std::string> video_writer_open(const std::filesystem::path& path,
                                                          const VideoWriterSettings& settings) {
  if (settings.width < 16 || settings.height < 16 || settings.width % 2 != 0 || settings.height % 2 != 0) {
    return std::unexpected("The video size must be even and at least 16 pixels.");
  }
  if (settings.fps == 0) return std::unexpected("The frame rate must be above zero.");
  if (settings.with_sound && (settings.channels < 1 || settings.channels > 2 ||
                              (settings.sample_rate != 44100 && settings.sample_rate != 48000))) {
    return std::unexpected("The sound must be mono or stereo at 44.1 or 48 kHz.");
  }
  std::vector<bool> attempts = hardware_allowed() ? std::vector<bool>{true, false} : std::vector<bool>{false};
  std::string error;
  for (bool hardware : attempts) {
    auto writer = open_attempt(path, settings, hardware);
    if (writer) return writer;
    error = std::move(writer.error());
    remove_output(path);
  }
  return std::unexpected(error);
}

std::expected<void, std::string> video_writer_write_frames(VideoWriter& writer, std::span<const std::uint8_t> rgba) {
  const VideoWriterSettings& s = writer.settings;
  const std::size_t expected = std::size_t{s.width} * s.height * 4;
  if (rgba.size() != expected) {
    return std::unexpected(fmt::format("A frame must be {} × {} RGBA ({} bytes).", s.width, s.height, expected));
  }
  if (!writer.sink_writer) return std::unexpected(kAlreadyFinished);
  const UnitSpan span = unit_span(writer.frames_written, 1, s.fps);
  const std::size_t size = std::size_t{s.width} * s.height * 3 / 2;
  auto fail = [](FailureCode code) { return std::unexpected(error_with_code("A frame couldn’t be written", code)); };
  std::shared_ptr<av::MediaBuffer> buffer = av::create_memory_buffer(size);
  auto lock = buffer->lock();
  if (!lock) return fail(lock.error());
  std::uint8_t* nv12 = lock->data;
  // Bands of whole chroma rows, so that each thread owns whole 2 × 2 blocks.
  run_row_bands(s.height / 2, core::processor_threads(8), [&](std::uint32_t first, std::uint32_t end) {
    rgba_to_nv12_band(rgba.data(), s.width, s.height, 2 * first, 2 * end, nv12);
  });
  if (auto unlocked = buffer->unlock(); !unlocked) return fail(unlocked.error());
  if (auto length = buffer->set_current_length(size); !length) return fail(length.error());
  av::Sample sample;
  sample.time = span.time;
  sample.duration = span.duration;
  sample.key_frame = true;
  sample.add_buffer(std::move(buffer));
  if (auto written = writer.sink_writer->write_sample(writer.video_stream, sample); !written) {
    return fail(written.error());
  }
  ++writer.frames_written;
  return video_writer_write_sound(writer, true, static_cast<double>(writer.frames_written) / s.fps + 0.5);
}

std::expected<void, std::string> video_writer_write_sound(VideoWriter& writer, bool bounded, double time) {
  const VideoWriterSettings& s = writer.settings;
  if (!writer.sink_writer || !writer.has_sound_stream || !s.with_sound || s.channels == 0) return {};
  // The limit in sample frames, saturating.
  const double limit_real = time * s.sample_rate;
  std::uint64_t limit = 0;
  if (limit_real >= 18446744073709551615.0) {
    limit = std::numeric_limits<std::uint64_t>::max();
  } else if (limit_real > 0) {
    limit = static_cast<std::uint64_t>(limit_real);
  }
  std::size_t position = 0;
  std::expected<void, std::string> result;
  for (;;) {
    std::uint64_t available = (writer.pending_sound.size() - position) / s.channels;
    if (bounded) {
      available = std::min(available, limit > writer.sound_frames_written ? limit - writer.sound_frames_written : 0);
    }
    if (available == 0) break;
    const std::uint64_t chunk = std::min<std::uint64_t>(available, kSoundChunkFrames);
    const std::size_t count = static_cast<std::size_t>(chunk * s.channels);
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(writer.pending_sound.data() + position),
                                        count * 2);
    auto sample = sample_of(bytes, unit_span(writer.sound_frames_written, chunk, s.sample_rate));
    if (!sample) {
      result = std::unexpected(sound_write_error_text(sample.error()));
      break;
    }
    if (auto written = writer.sink_writer->write_sample(writer.sound_stream, *sample); !written) {
      result = std::unexpected(sound_write_error_text(written.error()));
      break;
    }
    writer.sound_frames_written += chunk;
    position += count;
  }
  writer.pending_sound.erase(writer.pending_sound.begin(),
                             writer.pending_sound.begin() + static_cast<std::ptrdiff_t>(position));
  return result;
}

std::expected<void, std::string> video_writer_finish(VideoWriter writer) {
  auto failed = [&writer](std::string error) -> std::expected<void, std::string> {
    writer.sink_writer.reset();
    remove_output(writer.path);
    writer.frames_written = VideoWriter::kFinishedMark;
    return std::unexpected(std::move(error));
  };
  if (writer.frames_written == 0) return failed("The video has no frames.");
  if (writer.frames_written == VideoWriter::kFinishedMark) return std::unexpected(kAlreadyFinished);
  if (writer.settings.with_sound && writer.settings.channels > 0) {
    writer.pending_sound.resize(writer.pending_sound.size() / writer.settings.channels * writer.settings.channels);
    if (auto sound = video_writer_write_sound(writer, false, 0.0); !sound) return failed(sound.error());
  }
  std::unique_ptr<av::SinkWriter> sink = std::move(writer.sink_writer);
  if (!sink) return failed(kAlreadyFinished);
  if (auto finalized = sink->finalize(); !finalized) {
    return failed(error_with_code("The video couldn’t be finished", finalized.error()));
  }
  sink.reset();
  if (auto moved = move_index_to_front(writer.path); !moved) {
    return failed(fmt::format("The video couldn’t be finished: {}.", moved.error()));
  }
  writer.frames_written = VideoWriter::kFinishedMark;
  return {};
}

std::expected<void, std::string> write_sound_file(const std::filesystem::path& path,
                                                  std::span<const std::int16_t> samples, std::uint32_t sample_rate,
                                                  std::uint32_t channels, std::uint32_t sound_bitrate) {
  auto fail = [&path](FailureCode code) -> std::expected<void, std::string> {
    remove_output(path);
    return std::unexpected(sound_write_error_text(code));
  };
  if (channels == 0 || sample_rate == 0) return fail(av::kInvalidArgument);
  auto sink = create_sink_writer(path, false);
  if (!sink) return fail(sink.error());
  auto stream = add_sound_stream(**sink, sample_rate, channels, sound_bitrate);
  if (!stream) return fail(stream.error());
  if (auto begun = (*sink)->begin_writing(); !begun) return fail(begun.error());
  std::uint64_t frames_written = 0;
  for (std::size_t start = 0; start < samples.size(); start += std::size_t{channels} * kSoundChunkFrames) {
    const std::size_t count = std::min<std::size_t>(samples.size() - start, std::size_t{channels} * kSoundChunkFrames);
    const std::uint64_t frames = count / channels;
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(samples.data() + start), count * 2);
    auto sample = sample_of(bytes, unit_span(frames_written, frames, sample_rate));
    if (!sample) return fail(sample.error());
    if (auto written = (*sink)->write_sample(*stream, *sample); !written) return fail(written.error());
    frames_written += frames;
  }
  if (auto finalized = (*sink)->finalize(); !finalized) return fail(finalized.error());
  return {};
}

}  // namespace fotarium::media
