// A clip's sound-effect settings, kept under "fx" in its "audio" member: voice effect,
// equaliser preset, pitch, noise reduction and pan, with any other key kept.
#pragma once

#include <optional>
#include <string>

#include "core/persist/json.h"

namespace fotarium::core::video {

struct SoundFx {
  std::optional<std::string> effect;
  std::optional<std::string> eq;
  double pitch = 0;    // semitones, -12…12
  double denoise = 0;  // 0…1
  double pan = 0;      // -1 (left) … 1 (right)
  JsonObject extra;
  friend bool operator==(const SoundFx&, const SoundFx&) = default;
};

// Numbers clamped to their ranges; a value that is not an object gives neutral settings.
SoundFx sound_fx_from_json(const Json* value);
// No effect or eq, pitch, denoise and pan all below 0.01 in size, nothing kept.
bool sound_fx_is_neutral(const SoundFx& fx);
// None for neutral settings.
std::optional<Json> sound_fx_to_json(const SoundFx& fx);

}  // namespace fotarium::core::video
