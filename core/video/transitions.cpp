#include "core/video/transitions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/video/json_forms.h"
#include "core/video/uuid.h"

namespace fotarium::core::video {

namespace {

constexpr std::array<std::string_view, 7> kind_names = {"crossDissolve", "dipToBlack", "dipToWhite", "wipe",
                                                        "slide",         "push",       "zoom"};
constexpr std::array<std::string_view, 4> direction_names = {"left", "right", "up", "down"};

constexpr std::array<std::string_view, 17> blend_modes = {
    "normal",    "add",       "multiply",   "screen",   "overlay",    "darken", "lighten", "colorDodge", "colorBurn",
    "hardLight", "softLight", "difference", "exclusion", "hue", "saturation", "color",  "luminosity"};

struct DefaultOption {
  std::string_view kind;
  std::string_view name;
  std::string_view value;
};

// The text options the effect catalogue gives its kinds; every other kind has none.
constexpr std::array<DefaultOption, 5> default_options = {{
    {"censor", "mode", "pixelate"},
    {"chromaKey", "color", "#22C23AFF"},
    {"duotone", "dark", "#1D2B6BFF"},
    {"duotone", "light", "#F4C452FF"},
    {"mirror", "axis", "horizontal"},
}};

bool moves(std::string_view kind) {
  std::optional<TransitionKind> known = transition_kind_from_name(kind);
  return known == TransitionKind::Wipe || known == TransitionKind::Slide || known == TransitionKind::Push;
}

}  // namespace

std::optional<TransitionKind> transition_kind_from_name(std::string_view name) {
  auto found = std::ranges::find(kind_names, name);
  if (found == kind_names.end()) return std::nullopt;
  return static_cast<TransitionKind>(found - kind_names.begin());
}

std::optional<Transition> transition_from_json(const Json* value) {
  if (value == nullptr || !value->is_object()) return std::nullopt;
  const JsonObject& object = value->as_object();
  Transition transition;
  if (std::optional<double> duration = json_finite(json_member(object, "duration"))) {
    transition.duration = std::clamp(std::round(*duration * 100) / 100, 0.1, 5.0);
  }
  if (std::optional<std::string> kind = json_text(json_member(object, "kind"))) transition.kind = std::move(*kind);
  if (std::optional<std::string> direction = json_text(json_member(object, "direction"))) {
    auto found = std::ranges::find(direction_names, *direction);
    if (found != direction_names.end()) {
      transition.direction = static_cast<TransitionDirection>(found - direction_names.begin());
    }
  }
  transition.sound = json_bool(json_member(object, "sound")).value_or(true);
  transition.extra = json_extra_keys(object, {"kind", "duration", "direction", "sound"});
  return transition;
}

Json transition_to_json(const Transition& transition) {
  JsonObject object = transition.extra;
  object.insert_or_assign("kind", transition.kind);
  object.insert_or_assign("duration", json_number(transition.duration));
  if (moves(transition.kind) || transition.direction != TransitionDirection::Left) {
    object.insert_or_assign("direction", direction_names[static_cast<std::size_t>(transition.direction)]);
  }
  if (!transition.sound) object.insert_or_assign("sound", false);
  return Json(std::move(object));
}

std::vector<Clip> transitions_after_change(std::vector<Clip> after, const std::vector<Clip>& before) {
  // A sorted list of the old ids: cheaper to build than a hash set for one pass of lookups.
  std::vector<std::string_view> known;
  known.reserve(before.size());
  for (const Clip& clip : before) known.push_back(clip.id);
  std::ranges::sort(known);
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (!after[i].transition_in) continue;
    if (i == 0 || !std::ranges::binary_search(known, std::string_view(after[i].id))) after[i].transition_in.reset();
  }
  return after;
}

std::vector<ClipEffect> effects_from_json(const Json* value) {
  std::vector<ClipEffect> effects;
  if (value == nullptr || !value->is_array()) return effects;
  for (const Json& element : value->as_array()) {
    if (!element.is_object()) continue;
    const JsonObject& object = element.as_object();
    std::optional<std::string> id = json_text(json_member(object, "id"));
    std::optional<std::string> kind = json_text(json_member(object, "kind"));
    if (!id || !kind) continue;
    ClipEffect effect;
    effect.id = std::move(*id);
    effect.kind = std::move(*kind);
    effect.on = json_bool(json_member(object, "on")).value_or(true);
    if (const Json* options = json_member(object, "options"); options != nullptr && options->is_object()) {
      effect.options = options->as_object();
    }
    effect.extra = json_extra_keys(object, {"id", "kind", "on", "options"});
    effects.push_back(std::move(effect));
  }
  return effects;
}

std::optional<Json> effects_to_json(const std::vector<ClipEffect>& effects) {
  if (effects.empty()) return std::nullopt;
  JsonArray list;
  for (const ClipEffect& effect : effects) {
    JsonObject object = effect.extra;
    object.insert_or_assign("id", effect.id);
    object.insert_or_assign("kind", effect.kind);
    if (!effect.on) object.insert_or_assign("on", false);
    if (!effect.options.empty()) object.insert_or_assign("options", effect.options);
    list.emplace_back(std::move(object));
  }
  return std::optional<Json>(std::in_place, std::move(list));
}

ClipEffect effect_new(std::string_view kind) {
  ClipEffect effect;
  effect.id = std::string(kind) + "-" + new_uuid().substr(0, 6);
  effect.kind = std::string(kind);
  for (const DefaultOption& option : default_options) {
    if (option.kind == kind) effect.options.insert_or_assign(std::string(option.name), Json(option.value));
  }
  return effect;
}

std::string_view layer_blend_mode(const LayerOptions& options) {
  if (options.blend) {
    auto found = std::ranges::find(blend_modes, *options.blend);
    if (found != blend_modes.end()) return *found;
  }
  return "normal";
}

}  // namespace fotarium::core::video
