// The settings of a video made smaller or converted by the video tools: format, size,
// frame rate, quality, sound and whether the recording place stays, with every key of the
// stored form that this version does not know carried along unchanged. Also the built-in
// presets, the matching rule that names settings after a preset, and video-optimize.json,
// where the Optimize Videos sheet keeps its last settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core::video {

// Stored as "h264-mp4", "hevc-mp4", "prores-mov".
enum class VideoFormat : std::uint8_t { H264Mp4, HevcMp4, ProresMov };
// Stored as "original", "2160", "1080", "720", "480".
enum class VideoResolution : std::uint8_t { Original, P2160, P1080, P720, P480 };
// Stored as "original", "60", "30", "25", "24".
enum class VideoFrameRate : std::uint8_t { Original, F60, F30, F25, F24 };
// Stored as "high", "balanced", "small", "size".
enum class VideoQuality : std::uint8_t { High, Balanced, Small, Size };
// Stored as "aac-256", "aac-192", "aac-128", "aac-96", "copy", "remove".
enum class AudioChoice : std::uint8_t { Aac256, Aac192, Aac128, Aac96, Copy, Remove };

struct EncodeSettings {
  VideoFormat format = VideoFormat::H264Mp4;
  VideoResolution resolution = VideoResolution::Original;
  VideoFrameRate frame_rate = VideoFrameRate::Original;
  VideoQuality quality = VideoQuality::Balanced;
  double target_mb = 100;  // megabytes per video, used with VideoQuality::Size
  AudioChoice audio = AudioChoice::Aac192;
  bool keep_metadata = true;
  JsonObject extra;  // keys of the stored object this version does not read

  friend bool operator==(const EncodeSettings&, const EncodeSettings&) = default;
};

struct Preset {
  std::string id;  // built-in ids begin "builtin."
  std::string name;
  EncodeSettings settings;

  friend bool operator==(const Preset&, const Preset&) = default;
};

std::string_view video_format_name(VideoFormat format);
std::string_view video_resolution_name(VideoResolution resolution);
std::string_view video_frame_rate_name(VideoFrameRate rate);
std::string_view video_quality_name(VideoQuality quality);
std::string_view audio_choice_name(AudioChoice audio);

// "AAC 256 kbps" … "AAC 96 kbps", "AAC 192 kbps (copied on the Mac)" for copy,
// "Remove audio".
std::string audio_choice_label(AudioChoice audio);

// Share (1080p H.264), Archive (HEVC, same resolution), Small (720p), in this order.
const std::vector<Preset>& builtin_video_presets();

// Whether settings carry the same name: every field but the extra keys equal, the target
// size only when both ask for a file size.
bool encode_settings_match(const EncodeSettings& a, const EncodeSettings& b);

// The stored form: one object with the known keys and the extra ones.
Json encode_settings_json(const EncodeSettings& settings);
// Reads an object field by field: a missing key, or one with a value this version does not
// know, takes its default (H.264, original size and frame rate, balanced, 100 MB, AAC 192,
// keep metadata); anything that is not an object reads as all defaults.
EncodeSettings encode_settings_from_json(const Json& value);

// The settings kept in `path` (video-optimize.json); the first built-in preset's when the
// file is missing, unreadable or not JSON. Never fails.
EncodeSettings optimize_settings_load(const std::filesystem::path& path);
// Writes the settings as JSON indented by two spaces, atomically. A failure is dropped:
// the settings are only a convenience for the next opening.
void optimize_settings_save(const std::filesystem::path& path, const EncodeSettings& settings);

// The settings as this machine can make them: ProRes becomes H.264 in MP4 where no ProRes
// encoder exists, so what is shown is what would be made.
EncodeSettings settings_for_encoders(EncodeSettings settings, bool prores_available);

}  // namespace fotarium::core::video
