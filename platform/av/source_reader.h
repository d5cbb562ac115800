// The source reader: opens a local media file, lists its streams with their native
// media types, delivers the samples of the selected streams in presentation order (as
// stored, or decoded into the output type set on the stream: NV12 or RGB32 pictures at
// any size, 16-bit PCM at the stream's own rate and channel layout), seeks, and gives the
// file's duration. Times are 100-ns units counted from the start of the file.
//
// Only local files are read: paths that FFmpeg would take for a URL or a device are
// refused, and no network protocol is ever opened. The reader does not turn pictures:
// rotation stays with the file's metadata, and video_rotation of its types is 0.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/av/attributes.h"
#include "platform/av/failures.h"
#include "platform/av/sample.h"

namespace fotarium::platform::av {

// Pseudo stream indexes.
inline constexpr std::uint32_t kFirstVideoStream = 0xfffffffcu;
inline constexpr std::uint32_t kFirstAudioStream = 0xfffffffdu;
inline constexpr std::uint32_t kAllStreams = 0xfffffffeu;  // stream selection
inline constexpr std::uint32_t kAnyStream = 0xfffffffeu;   // reading: whichever comes next
inline constexpr std::uint32_t kMediaSource = 0xffffffffu; // presentation attributes

// Flags of a read.
enum ReadFlag : std::uint32_t {
  kReadError = 0x1,
  kReadEndOfStream = 0x2,
  kReadNewStream = 0x4,
  kReadNativeMediaTypeChanged = 0x10,
  kReadCurrentMediaTypeChanged = 0x20,
  kReadStreamTick = 0x100,
};

struct ReadSampleResult {
  std::uint32_t actual_stream = 0;
  std::uint32_t flags = 0;        // ReadFlag bits
  std::int64_t timestamp = 0;     // the sample's time; 0 without a sample
  std::optional<Sample> sample;   // absent at the end, on an error, or between events
};

class SourceReader {
 public:
  virtual ~SourceReader() = default;

  // Native type `type_index` of a stream (each stream has exactly one, index 0).
  // A stream past the last: kInvalidStreamNumber; a type index past the last: kNoMoreTypes.
  virtual std::expected<MediaType, FailureCode> native_media_type(std::uint32_t stream, std::uint32_t type_index) = 0;
  // The type the stream delivers now: its native type until another is set.
  virtual std::expected<MediaType, FailureCode> current_media_type(std::uint32_t stream) = 0;
  // Asks the stream to deliver this type. Taken: the native type itself (compressed
  // samples as stored); for video NV12 or RGB32, with or without a frame size (without:
  // the stream's own size, made even for NV12); for sound 16-bit PCM whose rate and
  // channel count, where given, are the stream's own. Anything else: kInvalidMediaType;
  // no decoder for the stream: kCodecNotFound.
  virtual std::expected<void, FailureCode> set_current_media_type(std::uint32_t stream, const MediaType& type) = 0;
  // Selects or deselects one stream, or every stream with kAllStreams. New readers
  // have every stream selected.
  virtual std::expected<void, FailureCode> set_stream_selection(std::uint32_t stream, bool selected) = 0;
  // The next sample of a selected stream (or of any selected stream with kAnyStream).
  // A stream that is not selected: kInvalidRequest. A packet the decoder rejects as
  // damaged only loses its own pictures or sound; a stream that can't be read further is
  // reported with kReadError in the flags, not as a failure.
  virtual std::expected<ReadSampleResult, FailureCode> read_sample(std::uint32_t stream, std::uint32_t control_flags) = 0;
  // Moves every stream to the key frame at or before `position` (100-ns units); the
  // next samples start there. A file that can't be sought there (no key frame in its
  // index before the position) starts over from its beginning instead; only a file that
  // no longer opens fails.
  virtual std::expected<void, FailureCode> set_current_position(std::int64_t position) = 0;
  // A presentation attribute of the file (stream kMediaSource): duration gives its
  // length as a u64 in 100-ns units; unknown: kAttributeNotFound.
  virtual std::expected<PropertyValue, FailureCode> presentation_attribute(std::uint32_t stream, AttributeKey key) = 0;
};

// Opens a reader on a local file. `attributes` may carry enable_advanced_video_processing
// and enable_hardware_transforms; with the latter, decoded video streams go to the first
// hardware device that opens and takes the codec (CUDA, then VA-API), and the stream's
// current type then names the device in hardware_url; otherwise the processor decodes. A missing path fails with its errno code; a folder or
// other non-regular file with the code of EISDIR or EINVAL; a path that reads as a URL or a
// device with kInvalidArgument; a file no demuxer reads with kUnsupportedByteStream.
std::expected<std::unique_ptr<SourceReader>, FailureCode> create_source_reader_from_path(
    const std::filesystem::path& path, const AttributeStore* attributes);

}  // namespace fotarium::platform::av
