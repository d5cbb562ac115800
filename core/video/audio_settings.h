// The sound settings of a clip or item, kept in its "audio" member: fades and their
// shapes, the J and L cut extensions, detached sound and its link, and the gain a fade
// applies at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/persist/json.h"

namespace fotarium::core::video {

enum class FadeShape : std::uint8_t { Smooth, Linear, Fast };

// "S-Curve", "Linear", "Fast (+3 dB)".
std::string_view fade_shape_label(FadeShape shape);
// The gain of the shape at progress x (0 to 1).
double fade_shape_gain(FadeShape shape, double x);

struct AudioSettings {
  std::optional<std::string> link;  // the clip or item this detached sound belongs to
  double fade_in = 0;               // seconds; 0 for none
  double fade_out = 0;
  double lead = 0;  // J cut: the sound starts this much before its picture
  double tail = 0;  // L cut: the sound goes on this much after it
  JsonObject extra;
  bool detached = false;  // the clip's own sound is played by an audio item instead
  FadeShape fade_in_shape = FadeShape::Smooth;
  FadeShape fade_out_shape = FadeShape::Smooth;
  friend bool operator==(const AudioSettings&, const AudioSettings&) = default;
};

// Lengths count only when finite and above 0; shapes "linear" and "fast", else smooth;
// every other member kept. A missing or non-object value gives the defaults.
AudioSettings audio_settings_from_json(const Json* value);
inline AudioSettings audio_settings_from_json(const std::optional<Json>& value) {
  return audio_settings_from_json(value ? &*value : nullptr);
}
// None when nothing would be written.
std::optional<Json> audio_settings_to_json(const AudioSettings& settings);

// The gain 0…1 that the fades give at t to a sound playing from start to end: fades held
// within the sound and shrunk together when they overlap; a fade of 0.5 ms or less does
// nothing.
double audio_fade_gain(const AudioSettings& settings, double start, double end, double t);

}  // namespace fotarium::core::video
