// Re-encoded copies of videos (see transcode.h).
#include "media/transcode.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "media/hidden_files.h"
#include "media/media_errors.h"
#include "media/media_types.h"
#include "media/pcm.h"
#include "media/quicktime.h"
#include "media/quicktime_edit.h"
#include "media/video_probe.h"
#include "media/video_writer.h"

namespace fotarium::media {

namespace {

namespace fs = std::filesystem;
using platform::FailureCode;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A failure of one attempt: a retryable one lets the next attempt (without hardware)
// run; a final one ends the transcode.
struct AttemptFailure {
  std::string text;
  bool retryable = false;
};

std::string copy_write_error(FailureCode code) { return error_with_code("Writing the copy stopped", code); }

std::unexpected<AttemptFailure> final_failure(std::string text) {
  return std::unexpected(AttemptFailure{std::move(text), false});
}
std::unexpected<AttemptFailure> retryable_failure(std::string text) {
  return std::unexpected(AttemptFailure{std::move(text), true});
}

bool is_existing_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The same file: equal as paths component by component, or one file (device and inode
// after links are followed) under two names.
bool same_file(const fs::path& source, const fs::path& destination) {
  if (source.lexically_normal() == destination.lexically_normal()) return true;
  std::error_code error;
  return fs::equivalent(source, destination, error) && !error;
}

// Makes the destination visible and deletes it. Never called for a destination that is
// the source: that is refused before any attempt.
void remove_destination(const fs::path& destination) {
  std::error_code ignored;
  if (!fs::exists(destination, ignored)) return;
  set_file_hidden(destination, false);
  fs::remove(destination, ignored);
}

std::int64_t round_units(double seconds) { return seconds_to_units(seconds); }

// Everything one attempt shares with its loop.
struct Attempt {
  const TranscodeSettings* settings = nullptr;
  const std::atomic<bool>* cancel = nullptr;
  const std::function<void(double)>* progress = nullptr;
  av::SourceReader* reader = nullptr;
  av::SinkWriter* writer = nullptr;
  std::uint32_t video_stream = 0;  // the reader's
  std::uint32_t writer_video = 0;
  std::uint32_t writer_sound = 0;
  std::optional<std::uint32_t> sound_stream;  // the reader's, while the copy has sound
  std::uint32_t width = 0, height = 0;
  double start = 0, end = kInfinity;
  bool video_done = false;
  bool sound_done = true;
  std::uint64_t frames_written = 0;
  double last_written = -kInfinity;
  bool first_frame = true;
  double interval = 1.0 / 30;
  double drop_gap = 0.9 / 30;
  bool drop = false;
  double length = 0.1;
  std::optional<PcmConverter> converter;
  std::uint32_t actual_rate = 0, actual_channels = 0;
  std::uint32_t target_rate = 0, target_channels = 0;
  std::optional<double> first_sound_offset;
  std::uint64_t sound_frames_written = 0;
};

std::expected<void, std::string> write_video_sample(Attempt& a, av::Sample& sample, double t) {
  a.last_written = t;
  sample.time = a.first_frame ? 0 : round_units(std::max(t - a.start, 0.0));
  a.first_frame = false;
  if (a.settings->frame_filter && *a.settings->frame_filter) {
    auto buffer = sample.contiguous_buffer();
    if (!buffer) return std::unexpected(copy_write_error(buffer.error()));
    auto lock = (*buffer)->lock();
    if (!lock) return std::unexpected(copy_write_error(lock.error()));
    const std::size_t size = std::size_t{a.width} * a.height * 3 / 2;
    if (lock->current_length >= size) (*a.settings->frame_filter)(std::span(lock->data, size), a.width, a.height);
    (void)(*buffer)->unlock();
    sample.buffers = {*buffer};
  }
  sample.duration = round_units(a.interval);
  if (auto written = a.writer->write_sample(a.writer_video, sample); !written) {
    return std::unexpected(copy_write_error(written.error()));
  }
  ++a.frames_written;
  if (*a.progress) (*a.progress)(std::clamp((t - a.start) / a.length, 0.0, 1.0));
  return {};
}

std::expected<void, std::string> write_sound_sample(Attempt& a, const av::Sample& sample, double t) {
  auto bytes = sample_bytes(sample);
  if (!bytes) return std::unexpected(sound_read_error(bytes.error()));
  const std::size_t count = bytes->size() / 2;
  std::vector<std::int16_t> samples(count);
  std::memcpy(samples.data(), bytes->data(), count * 2);
  const std::uint64_t frames = count / a.actual_channels;
  if (t >= a.end) {
    a.sound_done = true;
    return {};
  }
  const double rate = a.actual_rate;
  if (t + static_cast<double>(frames) / rate <= a.start) return {};
  const auto first = static_cast<std::uint64_t>(std::max<double>(std::round((a.start - t) * rate), 0.0));
  std::uint64_t last = frames;
  if (a.end != kInfinity) {
    last = static_cast<std::uint64_t>(std::clamp<double>(std::round((a.end - t) * rate), 0.0, static_cast<double>(frames)));
  }
  if (first < last) {
    const std::uint64_t from = std::min(first, frames);
    std::span<const std::int16_t> part(samples.data() + from * a.actual_channels, (last - from) * a.actual_channels);
    std::vector<std::int16_t> out = pcm_converter_push(*a.converter, part);
    const std::uint64_t out_frames = out.size() / a.target_channels;
    if (out_frames > 0) {
      if (!a.first_sound_offset) {
        a.first_sound_offset = std::max(t + static_cast<double>(from) / rate - a.start, 0.0);
      }
      av::Sample chunk;
      chunk.time = round_units(*a.first_sound_offset + static_cast<double>(a.sound_frames_written) / a.target_rate);
      chunk.duration = round_units(static_cast<double>(out_frames) / a.target_rate);
      a.sound_frames_written += out_frames;
      std::shared_ptr<av::MediaBuffer> buffer = av::create_memory_buffer(out.size() * 2);
      auto lock = buffer->lock();
      if (!lock) return std::unexpected(copy_write_error(lock.error()));
      std::memcpy(lock->data, out.data(), out.size() * 2);
      (void)buffer->unlock();
      (void)buffer->set_current_length(out.size() * 2);
      chunk.add_buffer(std::move(buffer));
      if (auto written = a.writer->write_sample(a.writer_sound, chunk); !written) {
        return std::unexpected(copy_write_error(written.error()));
      }
    }
  }
  if (last < frames) a.sound_done = true;
  return {};
}

std::expected<void, std::string> transcode_loop(Attempt& a) {
  for (;;) {
    if (a.video_done && a.sound_done) return {};
    if (a.cancel->load()) return std::unexpected(cancelled_error());
    auto read = a.reader->read_sample(av::kAnyStream, 0);
    if (!read) {
      if (a.video_done && a.frames_written > 0) return {};
      return std::unexpected(error_with_code("Reading the video stopped", read.error()));
    }
    if ((read->flags & av::kReadError) != 0) {
      return std::unexpected("Reading the video stopped: the decoder failed.");
    }
    const bool eos = (read->flags & av::kReadEndOfStream) != 0;
    const double t = units_to_seconds(read->timestamp);
    const std::uint32_t stream = read->actual_stream;
    if (stream == a.video_stream) {
      if (read->sample && !a.video_done) {
        if (t >= a.end - 0.25 * a.interval) {
          a.video_done = true;
        } else if (t >= a.start - 0.5 * a.interval && (!a.drop || t - a.last_written >= a.drop_gap)) {
          if (auto written = write_video_sample(a, *read->sample, t); !written) return written;
        }
      }
      if (a.video_done) {
        // Stop decoding what no longer goes into the copy.
        if (!eos) (void)a.reader->set_stream_selection(a.video_stream, false);
      } else if (eos) {
        a.video_done = true;
      }
    } else if (a.sound_stream && stream == *a.sound_stream) {
      if (read->sample && !a.sound_done) {
        if (auto written = write_sound_sample(a, *read->sample, t); !written) return written;
      }
      if (a.sound_done) {
        if (!eos) (void)a.reader->set_stream_selection(*a.sound_stream, false);
      } else if (eos) {
        a.sound_done = true;
      }
    } else if (eos && stream == av::kAllStreams) {
      return {};
    }
  }
}

// The sound part of the set-up: the stream's PCM output and the converter to the copy's
// rate and channels. Gives false when the copy is to have no sound.
bool set_up_sound(Attempt& a, const av::MediaType& native) {
  const std::uint32_t stream = *a.sound_stream;
  a.target_rate = sound_sample_rate(native) == 44100u ? 44100 : 48000;
  std::optional<std::uint32_t> native_channels = sound_channel_count(native);
  a.target_channels = !native_channels ? 2 : *native_channels == 0 ? 1 : std::min(*native_channels, 2u);
  bool accepted = false;
  if (auto type = pcm_media_type(a.target_rate, a.target_channels)) {
    accepted = set_stream_type(*a.reader, stream, *type);
  }
  if (!accepted) {
    if (auto type = pcm_media_type(0, 0)) accepted = set_stream_type(*a.reader, stream, *type);
  }
  auto current = a.reader->current_media_type(stream);
  if (!accepted || (current && sound_bits_per_sample(*current).value_or(16) != 16)) return false;
  a.actual_rate = a.target_rate;
  a.actual_channels = a.target_channels;
  if (current) {
    if (auto rate = sound_sample_rate(*current)) a.actual_rate = *rate == 0 ? 1 : *rate;
    if (auto channels = sound_channel_count(*current)) a.actual_channels = std::max(*channels, 1u);
  }
  a.converter = make_pcm_converter(a.actual_rate, a.actual_channels, a.target_rate, a.target_channels);
  return true;
}

std::expected<void, AttemptFailure> run_attempt(const fs::path& source, const fs::path& destination,
                                                const TranscodeSettings& settings, bool hardware,
                                                const std::atomic<bool>& cancel,
                                                const std::function<void(double)>& progress) {
  auto attributes = create_attribute_store();
  if (!attributes) return retryable_failure(video_open_failure_message(source));
  (void)attributes->set_uint32(av::AttributeKey::enable_hardware_transforms, hardware ? 1 : 0);
  (void)attributes->set_uint32(av::AttributeKey::enable_advanced_video_processing, 1);
  if (!is_existing_file(source)) return final_failure(file_not_found_error());
  auto opened = av::create_source_reader_from_path(source, &*attributes);
  if (!opened) return final_failure(video_open_failure_message(source));
  std::unique_ptr<av::SourceReader> reader = std::move(*opened);

  Attempt a;
  a.settings = &settings;
  a.cancel = &cancel;
  a.progress = &progress;
  a.reader = reader.get();
  std::vector<NativeStream> streams = list_native_streams(*reader);
  const NativeStream* video = nullptr;
  const NativeStream* sound = nullptr;
  for (const NativeStream& stream : streams) {
    if (video == nullptr && stream.major_type == av::kMajorTypeVideo) video = &stream;
    if (sound == nullptr && stream.major_type == av::kMajorTypeAudio) sound = &stream;
  }
  if (video == nullptr) return final_failure(no_video_error());
  const VideoStreamFormat format = read_video_format(source, video->media_type);
  const double duration = reader_duration(*reader);
  a.video_stream = video->stream_index;
  if (settings.sound_bitrate && sound != nullptr) a.sound_stream = sound->stream_index;
  (void)reader->set_stream_selection(av::kAllStreams, false);
  (void)reader->set_stream_selection(a.video_stream, true);
  if (a.sound_stream) (void)reader->set_stream_selection(*a.sound_stream, true);

  const std::uint32_t rotation = (format.effective_rotation + 360 - format.format_rotation % 360) % 360;
  const bool turned = rotation % 180 == 90;
  a.width = turned ? settings.height : settings.width;
  a.height = turned ? settings.width : settings.height;

  auto nv12 = video_media_type(av::kVideoNv12, a.width, a.height);
  if (!nv12) return retryable_failure(video_setup_error(nv12.error()));
  set_bt709_colour(*nv12);
  if (!set_stream_type(*reader, a.video_stream, *nv12)) {
    auto plain = video_media_type(av::kVideoNv12, a.width, a.height);
    if (!plain) return retryable_failure(video_setup_error(plain.error()));
    if (!set_stream_type(*reader, a.video_stream, *plain)) return final_failure(unplayable_video_message(format));
  }
  auto current = reader->current_media_type(a.video_stream);
  if (!current) return retryable_failure(video_setup_error(current.error()));
  auto delivered = frame_size_of(*current).value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
  if (delivered.first != a.width || delivered.second != a.height) {
    return retryable_failure(fmt::format("The video processor made {} × {} instead of {} × {}.", delivered.first,
                                         delivered.second, a.width, a.height));
  }
  const double source_rate = format.frame_rate;
  double f = source_rate;
  if (settings.frame_rate && *settings.frame_rate > 0 && *settings.frame_rate < source_rate - 0.01) {
    f = *settings.frame_rate;
  }
  av::MediaType writer_input = *current;
  writer_input.erase(av::AttributeKey::video_rotation);
  auto [rate_numerator, rate_denominator] = frame_rate_ratio(f);
  if (auto set = writer_input.set_ratio(av::AttributeKey::frame_rate, rate_numerator, rate_denominator); !set) {
    return retryable_failure(video_setup_error(set.error()));
  }
  if (a.sound_stream) {
    a.sound_done = false;
    if (!set_up_sound(a, sound->media_type)) {
      (void)reader->set_stream_selection(*a.sound_stream, false);
      a.sound_stream.reset();
      a.sound_done = true;
    }
  }

  remove_destination(destination);
  auto sink = create_sink_writer(destination, hardware);
  if (!sink) return final_failure(error_with_code("The copy couldn’t be created", sink.error()));
  set_file_hidden(destination, true);
  a.writer = sink->get();
  auto video_out = add_video_stream(**sink, writer_input, a.width, a.height, f, settings.video_bitrate, settings.hevc);
  if (!video_out) {
    return retryable_failure(video_encoder_error(video_out.error()));
  }
  a.writer_video = *video_out;
  if (a.sound_stream) {
    auto sound_out = add_sound_stream(**sink, a.target_rate, a.target_channels, *settings.sound_bitrate);
    if (!sound_out) {
      return retryable_failure(sound_encoder_error(sound_out.error()));
    }
    a.writer_sound = *sound_out;
  }
  if (auto begun = (*sink)->begin_writing(); !begun) {
    return retryable_failure(error_with_code("The copy couldn’t be started", begun.error()));
  }
  a.start = settings.start.value_or(0.0);
  a.end = settings.end.value_or(kInfinity);
  if (a.start > 0) {
    if (auto sought = seek_reader(*reader, a.start); !sought) {
      return final_failure(video_read_error(sought.error()));
    }
  }
  a.length = std::max(a.end != kInfinity ? a.end - a.start : std::max(duration - a.start, 0.0), 0.1);
  a.interval = 1.0 / std::max(f, 1.0);
  a.drop_gap = 0.9 * a.interval;
  a.drop = source_rate > f + 0.5;

  if (auto looped = transcode_loop(a); !looped) {
    const bool retryable = a.frames_written == 0 && looped.error() != cancelled_error();
    return std::unexpected(AttemptFailure{looped.error(), retryable});
  }
  if (a.frames_written == 0) return final_failure(no_frames_error());
  if (cancel.load()) return final_failure(cancelled_error());
  if (auto finalized = (*sink)->finalize(); !finalized) {
    return final_failure(error_with_code("The copy couldn’t be finished", finalized.error()));
  }
  sink->reset();
  reader.reset();
  std::optional<std::string> location;
  if (settings.keep_location) {
    location = read_location_text(source);
    if (location && !parse_iso6709(*location)) location.reset();
  }
  std::optional<std::string_view> location_view;
  if (location) location_view = *location;
  if (auto finished = finish_video_file(destination, static_cast<std::int32_t>(rotation), a.width, a.height,
                                        location_view);
      !finished) {
    return final_failure(finished.error());
  }
  set_file_hidden(destination, false);
  if (progress) progress(1.0);
  return {};
}

}  // namespace

std::expected<void, std::string> transcode_video(const fs::path& source, const fs::path& destination,
                                                 const TranscodeSettings& settings, const std::atomic<bool>& cancel,
                                                 const std::function<void(double)>& progress) {
  if (settings.width < 16 || settings.height < 16) return std::unexpected("The copy’s size is too small.");
  if (same_file(source, destination)) return std::unexpected("The copy can’t replace the original.");
  const bool software_only = std::getenv("ZT_MEDIA_NO_HARDWARE") != nullptr;
  std::vector<bool> attempts = software_only ? std::vector<bool>{false} : std::vector<bool>{true, false};
  TranscodeSettings normal = settings;
  normal.width &= ~1u;
  normal.height &= ~1u;
  normal.video_bitrate = std::max<std::uint32_t>(normal.video_bitrate, 50000);
  normal.start = settings.start ? std::max(*settings.start, 0.0) : 0.0;
  normal.end = settings.end && *settings.end > *normal.start ? *settings.end : kInfinity;
  std::string error;
  for (bool hardware : attempts) {
    auto result = run_attempt(source, destination, normal, hardware, cancel, progress);
    if (result) return {};
    error = result.error().text;
    remove_destination(destination);
    if (!result.error().retryable) break;
  }
  return std::unexpected(error);
}

}  // namespace fotarium::media
