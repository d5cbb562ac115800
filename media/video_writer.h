// New MP4 files made by encoding: H.264 or HEVC video from 8-bit RGBA frames with an
// optional AAC sound stream from interleaved signed 16-bit PCM (VideoWriter), and files
// of AAC sound alone (write_sound_file). Every re-encoding export goes through here; the
// stream set-up functions are shared with transcoding.
//
// A writer belongs to one thread at a time, which holds a MediaRuntimeGuard. A writer
// that ends without having been finished deletes its file, so a failed or abandoned
// export never leaves a broken file behind.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/video_probe.h"
#include "platform/av/attributes.h"
#include "platform/av/sink_writer.h"
#include "platform/failure_code.h"

namespace fotarium::media {

struct VideoWriterSettings {
  bool with_sound = false;
  std::uint32_t sample_rate = 0;    // 44100 or 48000 when with_sound
  std::uint32_t channels = 0;       // 1 or 2 when with_sound
  std::uint32_t sound_bitrate = 0;  // bits per second
  std::uint32_t width = 0;          // even, at least 16
  std::uint32_t height = 0;         // even, at least 16
  std::uint32_t fps = 0;            // at least 1
  std::uint32_t bitrate = 0;        // bits per second; the encoder gets at least 100000
  bool hevc = false;
};

// One file being written. Moving hands the file over; the moved-from writer is done.
struct VideoWriter {
  std::filesystem::path path;
  std::vector<std::int16_t> pending_sound;  // interleaved sound added and not yet written
  std::string encoder;                      // display name of the video encoder in use
  bool has_sound_stream = false;
  std::uint32_t sound_stream = 0;
  std::unique_ptr<platform::av::SinkWriter> sink_writer;  // from open until finish
  std::uint64_t frames_written = 0;  // kFinishedMark once finished
  std::uint64_t sound_frames_written = 0;
  VideoWriterSettings settings;
  std::uint32_t video_stream = 0;

  static constexpr std::uint64_t kFinishedMark = UINT64_MAX;

  VideoWriter() = default;
  VideoWriter(VideoWriter&& other) noexcept;
  VideoWriter& operator=(VideoWriter&& other) noexcept;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;
  // An unfinished writer releases its sink writer and deletes its file.
  ~VideoWriter();

 private:
  void abandon();
};

// Opens a writer on `path` (any file there is replaced). With ZT_MEDIA_NO_HARDWARE in the
// environment only software encoders are used; otherwise hardware is tried first.
// Errors: "The video size must be even and at least 16 pixels.", "The frame rate must be
// above zero.", "The sound must be mono or stereo at 44.1 or 48 kHz.", "The video file
// couldn’t be created ({code})", "The video couldn’t be set up ({code})", "The video
// encoder refused these settings ({code})", "The sound encoder refused these settings
// ({code})", "The video couldn’t be started ({code})". No file stays behind on failure.
std::expected<VideoWriter, std::string> video_writer_open(const std::filesystem::path& path,
                                                          const VideoWriterSettings& settings);

// Writes one RGBA frame of width × height × 4 bytes, then the sound that has become due.
// Errors: "A frame must be {width} × {height} RGBA ({count} bytes).", "The video is
// already finished.", "A frame couldn’t be written ({code})", the sound's error.
std::expected<void, std::string> video_writer_write_frames(VideoWriter& writer, std::span<const std::uint8_t> rgba);

// Writes pending sound, when `bounded` only up to `time` seconds of sound in all.
// Error: "The sound couldn’t be written ({code})".
std::expected<void, std::string> video_writer_write_sound(VideoWriter& writer, bool bounded, double time);

// Writes the remaining sound, finalises the file and moves its index in front of its
// media data. Errors: "The video has no frames.", "The video is already finished.",
// "The video couldn’t be finished ({code})", "The video couldn’t be finished: {error}.",
// the sound's error. On failure the file is deleted.
std::expected<void, std::string> video_writer_finish(VideoWriter writer);

// Writes a file of AAC sound alone, its index in front. Error: "The sound couldn’t be
// written ({code})"; the partly written file is deleted.
std::expected<void, std::string> write_sound_file(const std::filesystem::path& path,
                                                  std::span<const std::int16_t> samples, std::uint32_t sample_rate,
                                                  std::uint32_t channels, std::uint32_t sound_bitrate);

// The stream set-up shared with transcoding.
std::expected<std::unique_ptr<platform::av::SinkWriter>, platform::FailureCode> create_sink_writer(
    const std::filesystem::path& path, bool hardware);
std::expected<std::uint32_t, platform::FailureCode> add_video_stream(platform::av::SinkWriter& writer,
                                                                     const platform::av::MediaType& input_type,
                                                                     std::uint32_t width, std::uint32_t height,
                                                                     double fps, std::uint32_t bitrate, bool hevc);
std::expected<std::uint32_t, platform::FailureCode> add_sound_stream(platform::av::SinkWriter& writer,
                                                                     std::uint32_t sample_rate,
                                                                     std::uint32_t channels, std::uint32_t bitrate);
// BT.709 primaries, transfer and matrix, limited range (16 to 235).
void set_bt709_colour(platform::av::MediaType& type);
// A copy of this machine's codec inventory (made once per process; waits for it).
MediaSupport encoder_info();
// The display name of the video encoder of a stream: the encoder's own name, else the
// inventory's first hardware or software H.264 encoder.
std::string encoder_display_name(platform::av::SinkWriter& writer, std::uint32_t stream);

// "The sound couldn’t be written ({code})"
std::string sound_write_error_text(platform::FailureCode code);

// The average bytes per second of the AAC stream for a bit rate: the nearest of 12000,
// 16000, 20000 and 24000 to bitrate / 8, a tie going to the smaller.
std::uint32_t aac_bytes_per_second(std::uint32_t bitrate);

// Converts rows [first_row, end_row) of an RGBA picture (first_row even) into the NV12
// picture `nv12` (luma at stride width, then chroma rows of U, V pairs at stride width),
// with BT.709 limited-range integer coefficients.
void rgba_to_nv12_band(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, std::uint32_t first_row,
                       std::uint32_t end_row, std::uint8_t* nv12);

// A frame's or a sound chunk's time and duration in 100-ns units: item `index` of a
// stream with `per_second` items per second, `count` items long.
struct UnitSpan {
  std::int64_t time = 0;
  std::int64_t duration = 0;
};
UnitSpan unit_span(std::uint64_t index, std::uint64_t count, std::uint32_t per_second);

}  // namespace fotarium::media
