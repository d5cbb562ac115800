// The typed forms of three of a clip's kept parts: the transition into it, its effect
// list, and the blend mode of its layer options; and the clearing of transitions that a
// storyline change leaves without a clip to come from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"
#include "core/video/clip.h"
#include "core/video/layer_options.h"

namespace fotarium::core::video {

enum class TransitionKind : std::uint8_t { CrossDissolve, DipToBlack, DipToWhite, Wipe, Slide, Push, Zoom };
// The kind named exactly; none for any other text.
std::optional<TransitionKind> transition_kind_from_name(std::string_view name);

enum class TransitionDirection : std::uint8_t { Left, Right, Up, Down };

struct Transition {
  std::string kind = "crossDissolve";  // other names are kept as read
  double duration = 0.5;               // seconds, hundredths from 0.1 to 5
  TransitionDirection direction = TransitionDirection::Left;
  bool sound = true;  // the sound crossfades too
  JsonObject extra;
  friend bool operator==(const Transition&, const Transition&) = default;
};

// None for a value that is absent or not an object.
std::optional<Transition> transition_from_json(const Json* value);
inline std::optional<Transition> transition_from_json(const std::optional<Json>& value) {
  return transition_from_json(value ? &*value : nullptr);
}
Json transition_to_json(const Transition& transition);

// The new storyline with the first clip's transition taken off, and every other clip's
// kept only when its id was in the old storyline.
std::vector<Clip> transitions_after_change(std::vector<Clip> after, const std::vector<Clip>& before);

struct ClipEffect {
  std::string id;     // its parameters are the tracks "fx.<id>.<name>"
  std::string kind;   // the effect catalogue's name
  JsonObject options;
  JsonObject extra;
  bool on = true;
  friend bool operator==(const ClipEffect&, const ClipEffect&) = default;
};

// The elements that are objects with a text "id" and "kind".
std::vector<ClipEffect> effects_from_json(const Json* value);
// None for an empty list, so that no "effects" key is written.
std::optional<Json> effects_to_json(const std::vector<ClipEffect>& effects);
// A new effect "<kind>-<6 hex digits>", on, with the catalogue's default options.
ClipEffect effect_new(std::string_view kind);

// The blend text when it is one of the 17 modes exactly, else "normal".
std::string_view layer_blend_mode(const LayerOptions& options);

}  // namespace fotarium::core::video
