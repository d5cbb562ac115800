// Media type and reader operations (see media_types.h).
#include "media/media_types.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/text/unicode.h"

namespace fotarium::media {

namespace {

using platform::FailureCode;

std::optional<std::uint32_t> optional_uint32(const av::MediaType& type, av::AttributeKey key) {
  auto value = type.get_uint32(key);
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace

std::uint32_t round_clamped_u32(double x) {
  double r = std::round(x);
  if (!(r > 0)) return 0;
  if (r >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(r);
}

std::int64_t seconds_to_units(double seconds) {
  if (std::isnan(seconds)) return 0;
  double units = std::round(std::max(seconds, 0.0) * static_cast<double>(kUnitsPerSecond));
  if (units >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(units);
}

double units_to_seconds(std::int64_t units) { return static_cast<double>(units) / static_cast<double>(kUnitsPerSecond); }

std::expected<void, FailureCode> LockedFrameBuffer::unlock() {
  if (!buffer_) return {};
  std::shared_ptr<av::MediaBuffer> buffer = std::move(buffer_);
  buffer_.reset();
  return locked_2d_ ? buffer->unlock_2d() : buffer->unlock();
}

std::expected<av::AttributeStore, FailureCode> create_attribute_store() { return av::AttributeStore(4); }

std::optional<std::string> read_string_attribute(const av::AttributeStore& store, av::AttributeKey key) {
  auto text = store.get_string(key);
  if (!text || !core::is_valid_utf8(*text)) return std::nullopt;
  std::string_view trimmed = core::trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::uint32_t> sound_sample_rate(const av::MediaType& type) {
  return optional_uint32(type, av::AttributeKey::audio_samples_per_second);
}
std::optional<std::uint32_t> sound_channel_count(const av::MediaType& type) {
  return optional_uint32(type, av::AttributeKey::audio_num_channels);
}
std::optional<std::uint32_t> sound_bits_per_sample(const av::MediaType& type) {
  return optional_uint32(type, av::AttributeKey::audio_bits_per_sample);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> frame_size_of(const av::MediaType& type) {
  auto size = type.get_ratio(av::AttributeKey::frame_size);
  if (!size) return std::nullopt;
  return *size;
}

bool set_stream_type(av::SourceReader& reader, std::uint32_t stream_index, const av::MediaType& type) {
  return reader.set_current_media_type(stream_index, type).has_value();
}

std::expected<av::MediaType, FailureCode> video_media_type(const av::Guid& subtype, std::uint32_t width,
                                                           std::uint32_t height) {
  auto type = create_attribute_store();
  if (!type) return type;
  if (auto set = type->set_guid(av::AttributeKey::major_type, av::kMajorTypeVideo); !set) return std::unexpected(set.error());
  if (auto set = type->set_guid(av::AttributeKey::subtype, subtype); !set) return std::unexpected(set.error());
  if (auto set = type->set_uint32(av::AttributeKey::interlace_mode, 2); !set) return std::unexpected(set.error());
  if (width != 0 && height != 0) {
    if (auto set = type->set_ratio(av::AttributeKey::frame_size, width, height); !set) return std::unexpected(set.error());
    if (auto set = type->set_ratio(av::AttributeKey::pixel_aspect_ratio, 1, 1); !set) return std::unexpected(set.error());
  }
  return type;
}

std::expected<av::MediaType, FailureCode> pcm_media_type(std::uint32_t sample_rate, std::uint32_t channels) {
  auto type = create_attribute_store();
  if (!type) return type;
  auto set = type->set_guid(av::AttributeKey::major_type, av::kMajorTypeAudio);
  if (set) set = type->set_guid(av::AttributeKey::subtype, av::kAudioPcm);
  if (set) set = type->set_uint32(av::AttributeKey::audio_bits_per_sample, 16);
  if (set && sample_rate != 0) {
    set = type->set_uint32(av::AttributeKey::audio_samples_per_second, sample_rate);
    if (set && channels != 0) set = type->set_uint32(av::AttributeKey::audio_avg_bytes_per_second, sample_rate * channels * 2);
  }
  if (set && channels != 0) {
    set = type->set_uint32(av::AttributeKey::audio_num_channels, channels);
    if (set) set = type->set_uint32(av::AttributeKey::audio_block_alignment, channels * 2);
  }
  if (set) set = type->set_uint32(av::AttributeKey::all_samples_independent, 1);
  if (!set) return std::unexpected(set.error());
  return type;
}

std::vector<NativeStream> list_native_streams(av::SourceReader& reader) {
  std::vector<NativeStream> streams;
  for (std::uint32_t index = 0; index < 64; ++index) {
    auto type = reader.native_media_type(index, 0);
    if (!type) {
      if (type.error() == av::kInvalidStreamNumber) break;
      continue;
    }
    av::Guid major = type->get_guid(av::AttributeKey::major_type).value_or(av::Guid{});
    streams.push_back(NativeStream{major, index, std::move(*type)});
  }
  return streams;
}

double duration_of_property(const av::PropertyValue& value) {
  if (const auto* u32 = std::get_if<std::uint32_t>(&value)) return units_to_seconds(*u32);
  if (const auto* u64 = std::get_if<std::uint64_t>(&value)) return static_cast<double>(*u64) / static_cast<double>(kUnitsPerSecond);
  return 0.0;
}

double reader_duration(av::SourceReader& reader) {
  auto value = reader.presentation_attribute(av::kMediaSource, av::AttributeKey::duration);
  if (!value) return 0.0;
  return duration_of_property(*value);
}

std::expected<void, FailureCode> seek_reader(av::SourceReader& reader, double seconds) {
  return reader.set_current_position(seconds_to_units(seconds));
}

std::expected<std::vector<std::uint8_t>, FailureCode> sample_bytes(const av::Sample& sample) {
  auto buffer = sample.contiguous_buffer();
  if (!buffer) return std::unexpected(buffer.error());
  auto lock = (*buffer)->lock();
  if (!lock) return std::unexpected(lock.error());
  std::vector<std::uint8_t> bytes(lock->data, lock->data + lock->current_length);
  if (auto unlocked = (*buffer)->unlock(); !unlocked) return std::unexpected(unlocked.error());
  return bytes;
}

std::expected<LockedFrameBuffer, FailureCode> lock_frame_buffer(const av::Sample& sample, std::int32_t default_pitch) {
  if (sample.buffers.empty() || !sample.buffers.front()) return std::unexpected(av::kInvalidRequest);
  std::shared_ptr<av::MediaBuffer> buffer = sample.buffers.front();
  if (buffer->has_2d_view()) {
    if (auto lock = buffer->lock_2d()) return LockedFrameBuffer(buffer, true, lock->scanline0, lock->pitch);
  }
  auto lock = buffer->lock();
  if (!lock) return std::unexpected(lock.error());
  std::uint8_t* top = lock->data;
  if (default_pitch < 0) {
    std::size_t row = static_cast<std::size_t>(-static_cast<std::int64_t>(default_pitch));
    std::size_t rows = lock->current_length / row;
    if (rows > 0) top += row * (rows - 1);
  }
  return LockedFrameBuffer(buffer, false, top, default_pitch);
}

std::pair<std::uint32_t, std::uint32_t> frame_rate_ratio(double x) {
  double r = std::round(x);
  if (std::fabs(x - r) < 0.001) return {std::max<std::uint32_t>(round_clamped_u32(x), 1), 1};
  std::uint32_t b = round_clamped_u32(x * 1001.0 / 1000.0);
  if (std::fabs(1000.0 * b / 1001.0 - x) < 0.01) return {b * 1000u, 1001};
  return {round_clamped_u32(x * 1000.0), 1000};
}

}  // namespace fotarium::media
