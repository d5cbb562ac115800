// Video probing and the codec inventory (see video_probe.h).
#include "media/video_probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/text/unicode.h"
#include "media/media_errors.h"
#include "media/picture_decoding.h"
#include "media/quicktime.h"
#include "media/runtime.h"

namespace fotarium::media {

namespace {

bool names_regular_file(const std::filesystem::path& path) {
  struct stat facts {};
  return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

std::uint64_t file_size_or_zero(const std::filesystem::path& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) return 0;
  return static_cast<std::uint64_t>(facts.st_size);
}

// The decoders of pictures on this machine, as the imaging layer has them: each one's
// extensions, and whether it is the camera RAW decoder.
struct PictureDecoder {
  bool raw_container;
  std::vector<std::string_view> extensions;
};

std::vector<PictureDecoder> picture_decoders() {
  std::vector<std::string_view> raw(CODEC_RAW_EXTENSIONS.begin(), CODEC_RAW_EXTENSIONS.end());
  return {
      {false, {"jpg", "jpeg", "jpe", "jfif", "exif"}},
      {false, {"png"}},
      {false, {"gif"}},
      {false, {"bmp", "dib", "rle"}},
      {false, {"ico", "icon"}},
      {false, {"tiff", "tif"}},
      {false, {"webp"}},
      {false, {"heic", "heif", "hif", "avif"}},
      {true, raw},
  };
}

}  // namespace

std::string video_open_failure_message(const std::filesystem::path& path) {
  return names_regular_file(path) ? "This file can’t be read as a video." : file_not_found_error();
}

std::expected<std::unique_ptr<av::SourceReader>, std::string> open_source_reader(const std::filesystem::path& path) {
  if (!names_regular_file(path)) return std::unexpected(file_not_found_error());
  auto attributes = av::AttributeStore(2);
  (void)attributes.set_uint32(av::AttributeKey::enable_advanced_video_processing, 1);
  auto reader = av::create_source_reader_from_path(path, &attributes);
  if (!reader) return std::unexpected(video_open_failure_message(path));
  return std::move(*reader);
}

VideoStreamFormat read_video_format(const std::filesystem::path& path, const av::MediaType& type) {
  VideoStreamFormat format;
  format.subtype = type.get_guid(av::AttributeKey::subtype).value_or(av::Guid{});
  if (auto size = type.get_ratio(av::AttributeKey::frame_size)) {
    format.width = size->first;
    format.height = size->second;
  }
  if (auto aspect = type.get_ratio(av::AttributeKey::pixel_aspect_ratio)) {
    auto [n, d] = *aspect;
    if (n != 0 && d != 0 && n != d) {
      std::uint32_t half = round_clamped_u32(static_cast<double>(n) * format.width / d * 0.5);
      format.width = half * 2;
    }
  }
  if (auto rate = type.get_ratio(av::AttributeKey::frame_rate)) {
    auto [n, d] = *rate;
    if (n != 0 && d != 0) {
      double ratio = static_cast<double>(n) / d;
      if (ratio > 0 && ratio < 1000) format.frame_rate = std::round(ratio * 1000) / 1000;
    }
  }
  if (auto rotation = type.get_uint32(av::AttributeKey::video_rotation)) {
    int degrees = static_cast<std::int32_t>(*rotation) % 360;
    format.format_rotation = static_cast<std::uint32_t>(degrees < 0 ? degrees + 360 : degrees);
  }
  int effective = static_cast<int>(format.format_rotation);
  if (auto matrix = read_video_rotation(path)) effective = *matrix % 360;
  if (effective < 0) effective += 360;
  format.effective_rotation = static_cast<std::uint32_t>(effective);
  return format;
}

std::string fourcc_text(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    auto byte = static_cast<unsigned char>((code >> (8 * i)) & 0xff);
    if (byte < 0x20 || byte > 0x7e) return "Unknown";
    text.push_back(static_cast<char>(byte));
  }
  return std::string(core::trim_white_space(text));
}

std::string video_codec_name(const av::Guid& subtype) {
  struct Name {
    av::Guid subtype;
    std::string_view name;
  };
  static constexpr Name kNames[] = {
      {av::kVideoH264, "H.264"}, {av::kVideoH264Es, "H.264"}, {av::kVideoHevc, "HEVC"},   {av::kVideoHevcEs, "HEVC"},
      {av::kVideoAv1, "AV1"},    {av::kVideoVp9, "VP9"},      {av::kVideoVp8, "VP8"},     {av::kVideoMp4v, "MPEG-4"},
      {av::kVideoMp4s, "MPEG-4"}, {av::kVideoM4s2, "MPEG-4"}, {av::kVideoMpeg2, "MPEG-2"}, {av::kVideoMpg1, "MPEG-1"},
      {av::kVideoWmv3, "WMV"},   {av::kVideoWvc1, "VC-1"},    {av::kVideoMjpg, "Motion JPEG"}, {av::kVideoH263, "H.263"},
  };
  for (const Name& entry : kNames) {
    if (entry.subtype == subtype) return std::string(entry.name);
  }
  return fourcc_text(subtype.data1);
}

std::string audio_codec_name(const av::Guid& subtype) {
  struct Name {
    av::Guid subtype;
    std::string_view name;
  };
  static constexpr Name kNames[] = {
      {av::kAudioAac, "AAC"},       {av::kAudioAdts, "AAC"},           {av::kAudioMp3, "MP3"},
      {av::kAudioMpeg, "MPEG Audio"}, {av::kAudioPcm, "PCM"},          {av::kAudioFloat, "PCM"},
      {av::kAudioAlac, "ALAC"},     {av::kAudioFlac, "FLAC"},          {av::kAudioOpus, "Opus"},
      {av::kAudioDolbyAc3, "AC-3"}, {av::kAudioDolbyDdPlus, "E-AC-3"}, {av::kAudioWmaV8, "WMA"},
  };
  for (const Name& entry : kNames) {
    if (entry.subtype == subtype) return std::string(entry.name);
  }
  switch (subtype.data1) {
    case 0x0161:
    case 0x0162:
    case 0x0163: return "WMA";
    case 0x00ff:
    case 0x1610: return "AAC";
    case 0x0055: return "MP3";
    default: return fourcc_text(subtype.data1);
  }
}

std::string unplayable_video_message(const VideoStreamFormat& format) {
  if (format.subtype == av::kVideoVp9) {
    return "This video is VP9. To play it here, install the Debian package libavcodec59.";
  }
  if (format.subtype == av::kVideoAv1) {
    return "This video is AV1. To play it here, install the Debian package libdav1d6.";
  }
  if (format.subtype == av::kVideoHevc || format.subtype == av::kVideoHevcEs) {
    return "This video is HEVC (H.265). To play it here, install the Debian package libavcodec59.";
  }
  return "This video’s format (" + video_codec_name(format.subtype) + ") can’t be read on this PC.";
}

std::expected<VideoInfo, std::string> probe_video(const std::filesystem::path& path) {
  auto reader = open_source_reader(path);
  if (!reader) return std::unexpected(reader.error());
  std::vector<NativeStream> streams = list_native_streams(**reader);
  const NativeStream* video = nullptr;
  const NativeStream* audio = nullptr;
  for (const NativeStream& stream : streams) {
    if (video == nullptr && stream.major_type == av::kMajorTypeVideo) video = &stream;
    if (audio == nullptr && stream.major_type == av::kMajorTypeAudio) audio = &stream;
  }
  if (video == nullptr && audio == nullptr) return std::unexpected(video_open_failure_message(path));

  VideoInfo info;
  info.duration = reader_duration(**reader);
  if (video != nullptr) {
    VideoStreamFormat format = read_video_format(path, video->media_type);
    info.fps = format.frame_rate;
    info.rotation = format.effective_rotation;
    bool turned = format.effective_rotation % 180 == 90;
    info.width = turned ? format.height : format.width;
    info.height = turned ? format.width : format.height;
    info.video_codec = video_codec_name(format.subtype);
  }
  if (audio != nullptr) {
    info.has_audio = true;
    info.audio_codec = audio_codec_name(audio->media_type.get_guid(av::AttributeKey::subtype).value_or(av::Guid{}));
    info.audio_channels = sound_channel_count(audio->media_type).value_or(0);
    info.audio_sample_rate = sound_sample_rate(audio->media_type).value_or(0);
  }
  if (info.duration > 0) {
    double bits = std::round(static_cast<double>(file_size_or_zero(path)) * 8.0 / info.duration);
    if (bits > 0) info.bitrate = bits >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(bits);
  }
  info.created = read_creation_date(path);
  if (auto location = read_location_text(path)) {
    if (auto position = parse_iso6709(*location)) info.gps = std::pair{position->latitude, position->longitude};
  }
  return info;
}

std::expected<VideoInfo, std::string> probe_video_guarded(const std::filesystem::path& path) {
  auto guard = media_runtime_start();
  return probe_video(path);
}

std::vector<av::AttributeStore> enum_transforms(av::TransformCategory category, std::uint32_t flags,
                                                std::optional<av::Guid> input_subtype,
                                                std::optional<av::Guid> output_subtype) {
  return av::enum_transforms(category, flags, input_subtype, output_subtype);
}

std::vector<EncoderEntry> encoder_entries(const std::vector<av::AttributeStore>& transforms) {
  std::vector<EncoderEntry> entries;
  for (const av::AttributeStore& transform : transforms) {
    EncoderEntry entry;
    entry.name = read_string_attribute(transform, av::AttributeKey::friendly_name).value_or("Unnamed encoder");
    std::uint32_t flags = transform.get_uint32(av::AttributeKey::transform_flags).value_or(0);
    entry.hardware = (flags & av::kTransformHardware) != 0 ||
                     read_string_attribute(transform, av::AttributeKey::hardware_url).has_value();
    bool seen = std::any_of(entries.begin(), entries.end(), [&](const EncoderEntry& e) { return e.name == entry.name; });
    if (!seen) entries.push_back(std::move(entry));
  }
  std::stable_partition(entries.begin(), entries.end(), [](const EncoderEntry& e) { return e.hardware; });
  return entries;
}

std::vector<EncoderEntry> list_video_encoders(const av::Guid& subtype) {
  constexpr std::uint32_t kFlags = av::kEnumSync | av::kEnumAsync | av::kEnumHardware | av::kEnumSortAndFilter;
  return encoder_entries(media::enum_transforms(av::TransformCategory::video_encoder, kFlags, std::nullopt, subtype));
}

bool hevc_encoder_available() {
  static const bool available = [] {
    auto guard = media_runtime_start();
    return !list_video_encoders(av::kVideoHevc).empty();
  }();
  return available;
}

bool prores_encoder_available() {
  static const bool available = av::encoder_named("prores_ks");
  return available;
}

std::string media_support_text(const MediaSupport& support) {
  auto yes_no = [](bool value) { return value ? "yes" : "no"; };
  std::string text = std::string("Pictures: HEIC ") + yes_no(support.heic) + ", WebP " + yes_no(support.webp) +
                     ", AVIF " + yes_no(support.avif) + ", RAW " + yes_no(support.raw) + ", JPEG XR " +
                     yes_no(support.jpeg_xr) + "\n";
  text += std::string("Video decoders: HEVC ") + yes_no(support.hevc_decoder) + ", AV1 " + yes_no(support.av1_decoder) +
          ", VP9 " + yes_no(support.vp9_decoder) + "\n";
  text += "H.264 encoders: ";
  if (support.h264_encoders.empty()) return text + "none";
  for (std::size_t i = 0; i < support.h264_encoders.size(); ++i) {
    if (i > 0) text += ", ";
    text += support.h264_encoders[i].name + (support.h264_encoders[i].hardware ? " (hardware)" : " (software)");
  }
  return text;
}

MediaSupport detect_media_support() {
  auto guard = media_runtime_start();
  MediaSupport support;
  for (const PictureDecoder& decoder : picture_decoders()) {
    bool raw_entry = false;
    for (std::string_view extension : decoder.extensions) {
      if (extension == "heic" || extension == "heif") support.heic = true;
      if (extension == "avif") support.avif = true;
      if (extension == "webp") support.webp = true;
      if (extension == "jxr" || extension == "wdp") support.jpeg_xr = true;
      if (extension != "dng" &&
          std::find(CODEC_RAW_EXTENSIONS.begin(), CODEC_RAW_EXTENSIONS.end(), extension) != CODEC_RAW_EXTENSIONS.end()) {
        raw_entry = true;
      }
      if (std::find(support.picture_extensions.begin(), support.picture_extensions.end(), extension) ==
          support.picture_extensions.end()) {
        support.picture_extensions.emplace_back(extension);
      }
    }
    if (decoder.raw_container || raw_entry) support.raw = true;
  }
  auto has_decoder = [](const av::Guid& subtype) {
    return !media::enum_transforms(av::TransformCategory::video_decoder, av::kEnumAll | av::kEnumSortAndFilter, subtype,
                            std::nullopt)
                .empty();
  };
  support.hevc_decoder = has_decoder(av::kVideoHevc);
  support.av1_decoder = has_decoder(av::kVideoAv1);
  support.vp9_decoder = has_decoder(av::kVideoVp9);
  support.heic = support.heic && support.hevc_decoder;
  support.avif = support.avif && support.av1_decoder;
  std::sort(support.picture_extensions.begin(), support.picture_extensions.end());
  support.h264_encoders = list_video_encoders(av::kVideoH264);
  return support;
}

MediaSupport media_support() {
  static std::once_flag once;
  static MediaSupport support;
  std::call_once(once, [] {
    // The detection runs on a thread of its own, so that its runtime is separate from
    // the caller's; if that thread can't run, the inventory stays empty.
    try {
      std::packaged_task<MediaSupport()> task(detect_media_support);
      auto result = task.get_future();
      std::thread(std::move(task)).join();
      support = result.get();
    } catch (...) {
      support = MediaSupport{};
    }
  });
  return support;
}

}  // namespace fotarium::media
