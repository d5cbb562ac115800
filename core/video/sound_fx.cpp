#include "core/video/sound_fx.h"

#include <algorithm>
#include <cmath>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

SoundFx sound_fx_from_json(const Json* value) {
  SoundFx fx;
  if (value == nullptr || !value->is_object()) return fx;
  const JsonObject& object = value->as_object();
  fx.effect = json_text(json_member(object, "effect"));
  fx.eq = json_text(json_member(object, "eq"));
  fx.pitch = std::clamp(json_finite(json_member(object, "pitch")).value_or(0), -12.0, 12.0);
  fx.denoise = std::clamp(json_finite(json_member(object, "denoise")).value_or(0), 0.0, 1.0);
  fx.pan = std::clamp(json_finite(json_member(object, "pan")).value_or(0), -1.0, 1.0);
  fx.extra = json_extra_keys(object, {"effect", "pitch", "denoise", "eq", "pan"});
  return fx;
}

bool sound_fx_is_neutral(const SoundFx& fx) {
  return !fx.effect && std::abs(fx.pitch) < 0.01 && fx.denoise < 0.01 && !fx.eq && std::abs(fx.pan) < 0.01 &&
         fx.extra.empty();
}

std::optional<Json> sound_fx_to_json(const SoundFx& fx) {
  if (sound_fx_is_neutral(fx)) return std::nullopt;
  JsonObject object = fx.extra;
  if (fx.effect) object.insert_or_assign("effect", *fx.effect);
  if (std::abs(fx.pitch) >= 0.01) object.insert_or_assign("pitch", json_number(fx.pitch));
  if (fx.denoise >= 0.01) object.insert_or_assign("denoise", json_number(fx.denoise));
  if (fx.eq) object.insert_or_assign("eq", *fx.eq);
  if (std::abs(fx.pan) >= 0.01) object.insert_or_assign("pan", json_number(fx.pan));
  return std::optional<Json>(std::in_place, std::move(object));
}

}  // namespace fotarium::core::video
