// Video tool settings and their stored form (see encode_settings.h).
#include "core/video/encode_settings.h"

#include <array>
#include <cmath>

#include "core/persist/atomic_write.h"
#include "core/persist/file_io.h"

namespace fotarium::core::video {

namespace {

constexpr std::array<std::string_view, 3> kFormats = {"h264-mp4", "hevc-mp4", "prores-mov"};
constexpr std::array<std::string_view, 5> kResolutions = {"original", "2160", "1080", "720", "480"};
constexpr std::array<std::string_view, 5> kFrameRates = {"original", "60", "30", "25", "24"};
constexpr std::array<std::string_view, 4> kQualities = {"high", "balanced", "small", "size"};
constexpr std::array<std::string_view, 6> kAudio = {"aac-256", "aac-192", "aac-128", "aac-96", "copy", "remove"};
constexpr std::array<std::string_view, 7> kKnownKeys = {"format",  "resolution", "frameRate",   "quality",
                                                        "targetMB", "audio",     "keepMetadata"};

// Larger files are not settings this program wrote.
constexpr std::size_t kSettingsFileLimit = 1 << 20;

// The position of a stored name; numbers are taken too, since "1080" and 1080 mean the same
// size to anyone editing the file by hand.
template <std::size_t N>
std::optional<std::size_t> choice_index(const Json* value, const std::array<std::string_view, N>& names) {
  if (value == nullptr) return std::nullopt;
  std::string text;
  if (value->is_string()) {
    text = value->as_string();
  } else if (value->is_uint()) {
    text = std::to_string(value->as_uint());
  } else {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) return i;
  }
  return std::nullopt;
}

template <class E, std::size_t N>
void read_choice(const Json& object, std::string_view key, const std::array<std::string_view, N>& names, E& field) {
  if (auto index = choice_index(object.find(key), names)) field = static_cast<E>(*index);
}

EncodeSettings share_settings() {
  EncodeSettings settings;
  settings.resolution = VideoResolution::P1080;
  return settings;
}

}  // namespace

std::string_view video_format_name(VideoFormat format) { return kFormats.at(static_cast<std::size_t>(format)); }
std::string_view video_resolution_name(VideoResolution resolution) {
  return kResolutions.at(static_cast<std::size_t>(resolution));
}
std::string_view video_frame_rate_name(VideoFrameRate rate) { return kFrameRates.at(static_cast<std::size_t>(rate)); }
std::string_view video_quality_name(VideoQuality quality) { return kQualities.at(static_cast<std::size_t>(quality)); }
std::string_view audio_choice_name(AudioChoice audio) { return kAudio.at(static_cast<std::size_t>(audio)); }

std::string audio_choice_label(AudioChoice audio) {
  switch (audio) {
    case AudioChoice::Aac256:
      return "AAC 256 kbps";
    case AudioChoice::Aac192:
      return "AAC 192 kbps";
    case AudioChoice::Aac128:
      return "AAC 128 kbps";
    case AudioChoice::Aac96:
      return "AAC 96 kbps";
    case AudioChoice::Copy:
      return "AAC 192 kbps (copied on the Mac)";
    case AudioChoice::Remove:
      return "Remove audio";
  }
  return "AAC 192 kbps";
}

const std::vector<Preset>& builtin_video_presets() {
  static const std::vector<Preset> presets = [] {
    EncodeSettings archive;
    archive.format = VideoFormat::HevcMp4;
    archive.quality = VideoQuality::High;
    archive.audio = AudioChoice::Copy;
    EncodeSettings small;
    small.resolution = VideoResolution::P720;
    small.frame_rate = VideoFrameRate::F30;
    small.quality = VideoQuality::Small;
    small.audio = AudioChoice::Aac128;
    return std::vector<Preset>{{"builtin.share", "Share (1080p H.264)", share_settings()},
                               {"builtin.archive", "Archive (HEVC, same resolution)", archive},
                               {"builtin.small", "Small (720p)", small}};
  }();
  return presets;
}

bool encode_settings_match(const EncodeSettings& a, const EncodeSettings& b) {
  if (a.format != b.format || a.resolution != b.resolution || a.frame_rate != b.frame_rate ||
      a.quality != b.quality || a.audio != b.audio || a.keep_metadata != b.keep_metadata) {
    return false;
  }
  return a.quality != VideoQuality::Size || a.target_mb == b.target_mb;
}

Json encode_settings_json(const EncodeSettings& settings) {
  JsonObject object = settings.extra;
  object.insert_or_assign("format", Json(video_format_name(settings.format)));
  object.insert_or_assign("resolution", Json(video_resolution_name(settings.resolution)));
  object.insert_or_assign("frameRate", Json(video_frame_rate_name(settings.frame_rate)));
  object.insert_or_assign("quality", Json(video_quality_name(settings.quality)));
  object.insert_or_assign("targetMB", Json(settings.target_mb));
  object.insert_or_assign("audio", Json(audio_choice_name(settings.audio)));
  object.insert_or_assign("keepMetadata", Json(settings.keep_metadata));
  return Json(std::move(object));
}

EncodeSettings encode_settings_from_json(const Json& value) {
  EncodeSettings settings;
  if (!value.is_object()) return settings;
  read_choice(value, "format", kFormats, settings.format);
  read_choice(value, "resolution", kResolutions, settings.resolution);
  read_choice(value, "frameRate", kFrameRates, settings.frame_rate);
  read_choice(value, "quality", kQualities, settings.quality);
  read_choice(value, "audio", kAudio, settings.audio);
  if (const Json* target = value.find("targetMB"); target != nullptr && target->is_number()) {
    settings.target_mb = target->as_double();
  }
  if (const Json* keep = value.find("keepMetadata"); keep != nullptr && keep->is_bool()) {
    settings.keep_metadata = keep->as_bool();
  }
  for (const auto& [key, member] : value.as_object()) {
    if (std::find(kKnownKeys.begin(), kKnownKeys.end(), key) == kKnownKeys.end()) settings.extra.emplace(key, member);
  }
  return settings;
}

EncodeSettings optimize_settings_load(const std::filesystem::path& path) {
  auto text = read_regular_file(path, kSettingsFileLimit);
  if (!text) return share_settings();
  auto value = parse_json(skip_byte_order_marks(*text));
  if (!value) return share_settings();
  return encode_settings_from_json(*value);
}

void optimize_settings_save(const std::filesystem::path& path, const EncodeSettings& settings) {
  (void)write_file_atomically(path, json_to_indented_text(encode_settings_json(settings)) + "\n");
}

EncodeSettings settings_for_encoders(EncodeSettings settings, bool prores_available) {
  if (settings.format == VideoFormat::ProresMov && !prores_available) settings.format = VideoFormat::H264Mp4;
  return settings;
}

}  // namespace fotarium::core::video
