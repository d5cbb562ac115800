// Operations over the video and sound layer's attribute stores, media types, samples and
// source reader that every video and sound module shares, and the conventions they fix:
// which attribute carries which fact, how times, sizes and frame rates are packed, and
// what an unreadable attribute gives.
//
// Times at the video and sound interfaces are seconds as doubles; the layer counts in
// 100-ns units (10000000 a second).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/av/attributes.h"
#include "platform/av/sample.h"
#include "platform/av/source_reader.h"

namespace fotarium::media {

namespace av = platform::av;

inline constexpr std::int64_t kUnitsPerSecond = 10000000;

// max(t, 0) in 100-ns units, rounded half away from zero, saturating at the largest
// signed 64-bit value; not-a-number gives 0.
std::int64_t seconds_to_units(double seconds);
double units_to_seconds(std::int64_t units);
// round() with halves away from zero, clamped to the unsigned 32-bit range first.
std::uint32_t round_clamped_u32(double x);

// One stream of a reader: its major type (all zero when it can't be asked), its index and
// its first native media type.
struct NativeStream {
  av::Guid major_type;
  std::uint32_t stream_index = 0;
  av::MediaType media_type;
};

// A locked picture buffer: the top row of the picture and the pitch from one row to the
// next (negative for bottom-up rows). Ending it unlocks the view that was locked.
class LockedFrameBuffer {
 public:
  LockedFrameBuffer(std::shared_ptr<av::MediaBuffer> buffer, bool locked_2d, std::uint8_t* top_row, std::int32_t pitch)
      : buffer_(std::move(buffer)), locked_2d_(locked_2d), top_row_(top_row), pitch_(pitch) {}
  LockedFrameBuffer(LockedFrameBuffer&& other) noexcept
      : buffer_(std::move(other.buffer_)), locked_2d_(other.locked_2d_), top_row_(other.top_row_), pitch_(other.pitch_) {}
  LockedFrameBuffer& operator=(LockedFrameBuffer&&) = delete;
  LockedFrameBuffer(const LockedFrameBuffer&) = delete;
  LockedFrameBuffer& operator=(const LockedFrameBuffer&) = delete;
  ~LockedFrameBuffer() { (void)unlock(); }

  std::uint8_t* top_row() const { return top_row_; }
  std::int32_t pitch() const { return pitch_; }
  bool locked_2d() const { return locked_2d_; }
  // Unlocks now (ending it then does nothing); the unlock's own failure.
  std::expected<void, platform::FailureCode> unlock();

 private:
  std::shared_ptr<av::MediaBuffer> buffer_;
  bool locked_2d_ = false;
  std::uint8_t* top_row_ = nullptr;
  std::int32_t pitch_ = 0;
};

// A new, empty store with room for 4 items.
std::expected<av::AttributeStore, platform::FailureCode> create_attribute_store();

// A text attribute trimmed of white space; absent when missing, not a text, not valid
// UTF-8 or empty after trimming.
std::optional<std::string> read_string_attribute(const av::AttributeStore& store, av::AttributeKey key);

std::optional<std::uint32_t> sound_sample_rate(const av::MediaType& type);
std::optional<std::uint32_t> sound_channel_count(const av::MediaType& type);
std::optional<std::uint32_t> sound_bits_per_sample(const av::MediaType& type);
// (width, height) of the frame size.
std::optional<std::pair<std::uint32_t, std::uint32_t>> frame_size_of(const av::MediaType& type);

// True when the reader took the type as the stream's output type; a refusal is only false.
bool set_stream_type(av::SourceReader& reader, std::uint32_t stream_index, const av::MediaType& type);

// A video type of the subtype, progressive; with a frame size and pixel aspect ratio 1:1
// only when width and height are both non-zero.
std::expected<av::MediaType, platform::FailureCode> video_media_type(const av::Guid& subtype, std::uint32_t width,
                                                                     std::uint32_t height);

// A 16-bit PCM type; a rate or channel count of 0 is left for the decoder to choose.
std::expected<av::MediaType, platform::FailureCode> pcm_media_type(std::uint32_t sample_rate, std::uint32_t channels);

// The streams of a reader in index order (at most 64). A stream whose native type can't
// be read is left out; the first invalid stream number ends the list.
std::vector<NativeStream> list_native_streams(av::SourceReader& reader);

// The file's duration in seconds; 0 when not given.
double reader_duration(av::SourceReader& reader);
// The duration that a presentation value gives: 4- and 8-byte unsigned values are
// 100-ns units, anything else reads as 0.
double duration_of_property(const av::PropertyValue& value);

// Moves the reader to `seconds` (negative: 0).
std::expected<void, platform::FailureCode> seek_reader(av::SourceReader& reader, double seconds);

// A copy of the sample's data.
std::expected<std::vector<std::uint8_t>, platform::FailureCode> sample_bytes(const av::Sample& sample);

// Locks buffer 0 of a picture sample: through its 2-D view when it has one, else plainly
// with `default_pitch` (negative: bottom-up rows, the top row is the last one).
std::expected<LockedFrameBuffer, platform::FailureCode> lock_frame_buffer(const av::Sample& sample,
                                                                          std::int32_t default_pitch);

// Frames per second as (numerator, denominator): whole rates over 1, NTSC rates over 1001,
// anything else over 1000.
std::pair<std::uint32_t, std::uint32_t> frame_rate_ratio(double frames_per_second);

}  // namespace fotarium::media
