// Small text forms the export, sound and title features share with the document: the
// export targets, the one-line summary of export settings, the text that identifies a
// processed sound file, and the JSON of one styled run of a title's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/persist/json.h"
#include "core/video/sound_fx.h"

namespace fotarium::core::video {

struct ExportTarget {
  std::string_view id;
  std::string_view label;
  bool vertical = false;  // wants a 9:16 upright frame
};

// The row whose id matches byte for byte; any other id gives "custom".
const ExportTarget& export_target(std::string_view id);

struct ExportSettings {
  double fps = 30;
  std::uint32_t width = 1920;
  std::uint32_t height = 1080;
  std::uint32_t video_bitrate = 0;  // bits per second
  std::uint32_t audio_bitrate = 0;
};

// "1920 × 1080 · 30 fps · H.264 12 Mbps · AAC 192 kbps".
std::string export_settings_line(const ExportSettings& settings);

// The settings' compact JSON text, or "null" for neutral settings: equal settings give
// equal texts, by which an already processed sound file is found again.
std::string sound_fx_text(const SoundFx& fx);

struct TextRun {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<std::string> color;
  std::optional<double> scale;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

Json text_run_to_json(const TextRun& run);
// None unless "start" and "length" are unsigned integers.
std::optional<TextRun> text_run_from_json(const Json& value);

}  // namespace fotarium::core::video
