// What a video file holds, without decoding pictures: length, displayed size, frame
// rate, rotation, codecs, sound format, bit rate, creation date and place. Also the
// pieces of codec knowledge that frame reading and transcoding share with the probe
// (opening a reader, a video stream's facts, codec names, the sentence for a video no
// decoder here reads) and this machine's codec inventory, made once per process.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/media_types.h"
#include "platform/av/source_reader.h"
#include "platform/av/transforms.h"

namespace fotarium::media {

struct VideoInfo {
  double duration = 0;       // seconds
  std::uint32_t width = 0;   // displayed: pixel aspect applied, turned by the rotation
  std::uint32_t height = 0;
  double fps = 0;            // 3 decimals; 0 without a video stream
  std::uint32_t rotation = 0;  // clockwise degrees that make the picture upright
  std::optional<std::string> video_codec;
  bool has_audio = false;
  std::optional<std::string> audio_codec;
  std::uint32_t audio_sample_rate = 0;
  std::uint32_t audio_channels = 0;
  std::uint64_t bitrate = 0;  // bits per second of the whole file
  std::optional<std::string> created;
  std::optional<std::pair<double, double>> gps;  // latitude, longitude

  friend bool operator==(const VideoInfo&, const VideoInfo&) = default;
};

struct VideoStreamFormat {
  av::Guid subtype;
  double frame_rate = 30.0;
  std::uint32_t width = 0;   // pixel aspect applied
  std::uint32_t height = 0;
  std::uint32_t effective_rotation = 0;  // [0, 360): the file's track matrix, else the format's
  std::uint32_t format_rotation = 0;     // [0, 360): what the reader already turned
};

struct EncoderEntry {
  std::string name;
  bool hardware = false;

  friend bool operator==(const EncoderEntry&, const EncoderEntry&) = default;
};

// This machine's picture codecs, video decoders and H.264 encoders.
struct MediaSupport {
  std::vector<std::string> picture_extensions;  // lower case, no dot, sorted, unique
  std::vector<EncoderEntry> h264_encoders;
  bool heic = false;
  bool webp = false;
  bool avif = false;
  bool raw = false;
  bool jpeg_xr = false;
  bool hevc_decoder = false;
  bool av1_decoder = false;
  bool vp9_decoder = false;
};

// Probes a video or sound file. Fails only with "This file can’t be found." or "This
// file can’t be read as a video.".
std::expected<VideoInfo, std::string> probe_video(const std::filesystem::path& path);

// probe_video as the body of a thread that only probes one video: the runtime is started
// for the probe (a failed start is ignored; the probe then reports its own failure).
std::expected<VideoInfo, std::string> probe_video_guarded(const std::filesystem::path& path);

// The sentence for a video file that cannot be opened: "This file can’t be read as a
// video." for a regular file (damaged files included), "This file can’t be found." for
// anything else.
std::string video_open_failure_message(const std::filesystem::path& path);

// A reader on a regular file, with scaling and colour conversion allowed.
std::expected<std::unique_ptr<av::SourceReader>, std::string> open_source_reader(const std::filesystem::path& path);

// The facts of a video stream's type; never fails.
VideoStreamFormat read_video_format(const std::filesystem::path& path, const av::MediaType& type);

// "H.264", "HEVC", ... or the four characters of an unknown subtype.
std::string video_codec_name(const av::Guid& subtype);
// "AAC", "MP3", ... or the four characters of an unknown subtype.
std::string audio_codec_name(const av::Guid& subtype);
// The four bytes of a code, least significant first, trimmed; "Unknown" unless all are
// printable.
std::string fourcc_text(std::uint32_t code);

// Why a video's pictures can't be read here, by its format.
std::string unplayable_video_message(const VideoStreamFormat& format);

// The encoders of a subtype: unique names, hardware first.
std::vector<EncoderEntry> list_video_encoders(const av::Guid& subtype);
// The entries of enumerated encoders, named, flagged, unique and sorted as
// list_video_encoders gives them.
std::vector<EncoderEntry> encoder_entries(const std::vector<av::AttributeStore>& transforms);

std::vector<av::AttributeStore> enum_transforms(av::TransformCategory category, std::uint32_t flags,
                                                std::optional<av::Guid> input_subtype,
                                                std::optional<av::Guid> output_subtype);

// Whether an HEVC encoder exists here; asked once per process.
bool hevc_encoder_available();

// Whether ProRes can be encoded here (FFmpeg's prores_ks, the encoder that writes every
// ProRes profile); asked once per process.
bool prores_encoder_available();

// "Pictures: HEIC yes, …\nVideo decoders: …\nH.264 encoders: …"
std::string media_support_text(const MediaSupport& support);

// Finds this machine's codecs (on the calling thread).
MediaSupport detect_media_support();
// A copy of the inventory, made on a thread of its own by the first caller; later callers
// wait for it.
MediaSupport media_support();

}  // namespace fotarium::media
