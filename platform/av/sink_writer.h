// The sink writer: makes a new MP4 file from pictures and sound handed to it sample by
// sample, encoding them on the way. Each stream is declared by its output type (what the
// file holds) and given an input type (what the caller hands over):
//
//   - video: H.264 (High profile) or HEVC (Main profile) made from NV12 pictures of the
//     stream's frame size, at the output type's frame rate, with a constant bit rate
//     (mean_bit_rate of the encoding parameters, else avg_bitrate), a key frame every
//     gop_size frames and the colour tags of the types (BT.709, limited range);
//   - sound: AAC-LC at audio_avg_bytes_per_second × 8 bits per second, made from
//     interleaved signed 16-bit PCM at the stream's rate and channel count.
//
// Times are 100-ns units. The file is created when the writer is made; finalize writes
// the rest of it and its index (after the media data: moving the index in front is the
// caller's step). A writer dropped before finalize leaves its unfinished file behind for
// the caller to delete. H.264 comes from libx264, HEVC from libx265 and AAC from FFmpeg's
// own encoder; with enable_hardware_transforms a hardware encoder is tried first, when
// one opens on this machine. Only local files are written.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>

#include "platform/av/attributes.h"
#include "platform/av/failures.h"
#include "platform/av/sample.h"

namespace fotarium::platform::av {

// Speed setting of the software video encoders (x264's and x265's preset name). The
// benchmarks hand the same preset to the ffmpeg command line they compare with.
inline constexpr const char* kVideoEncoderPreset = "veryfast";

class SinkWriter {
 public:
  virtual ~SinkWriter() = default;

  // Declares a stream by the type the file will hold: video with subtype kVideoH264 or
  // kVideoHevc, frame_size, frame_rate and avg_bitrate; sound with subtype kAudioAac,
  // audio_samples_per_second, audio_num_channels and audio_avg_bytes_per_second. Gives
  // the stream's index. Another subtype, or a type without what it needs:
  // kInvalidMediaType. After begin_writing: kInvalidRequest.
  virtual std::expected<std::uint32_t, FailureCode> add_stream(const MediaType& output_type) = 0;

  // What the caller will hand over: NV12 pictures of the stream's frame size, or 16-bit
  // PCM at the stream's rate and channels. The encoder is opened here, so its refusal
  // of the settings shows here. `encoding_parameters` may carry rate_control_mode,
  // mean_bit_rate and gop_size.
  virtual std::expected<void, FailureCode> set_input_media_type(std::uint32_t stream, const MediaType& input_type,
                                                                const AttributeStore* encoding_parameters) = 0;

  // Writes the file's header; every stream must have its input type.
  virtual std::expected<void, FailureCode> begin_writing() = 0;

  // Encodes one sample: a whole NV12 picture (pitch = width) or a run of PCM frames.
  // The picture's time decides its place on the frame-rate grid of the stream.
  virtual std::expected<void, FailureCode> write_sample(std::uint32_t stream, const Sample& sample) = 0;

  // Drains the encoders and writes the rest of the file and its index.
  virtual std::expected<void, FailureCode> finalize() = 0;

  // The codec at `index` in the stream's chain; the only one is the encoder, index 0:
  // its attributes (friendly_name, hardware_url for a hardware encoder). Past the end:
  // kInvalidArgument (kInvalidStreamNumber for a stream that doesn't exist).
  virtual std::expected<AttributeStore, FailureCode> transform_for_stream(std::uint32_t stream,
                                                                          std::uint32_t index) = 0;
  // Whether the transform is the stream's video encoder (as opposed to a converter).
  virtual bool is_video_encoder(std::uint32_t stream, std::uint32_t index) = 0;
};

// Creates the file at `path` (replacing one that is there) and a writer for it.
// `attributes` may carry enable_hardware_transforms and transcode_container_type (only
// kContainerMpeg4 is taken; another: kInvalidArgument). A path that reads as a URL or a
// device: kInvalidArgument; a file that can't be created: its errno code.
std::expected<std::unique_ptr<SinkWriter>, FailureCode> create_sink_writer_from_path(
    const std::filesystem::path& path, const AttributeStore* attributes);

}  // namespace fotarium::platform::av
