#include "core/video/clip.h"

#include <algorithm>

namespace fotarium::core::video {

namespace {

void put_kept_part(JsonObject& object, std::string_view key, const std::optional<Json>& part) {
  if (json_is_meaningful(part)) object.emplace(std::string(key), *part);
}

}  // namespace

bool clip_writes_params(const ParamMap& params) { return !keyframe_tracks_list(params).empty(); }

Json clip_to_json(const Clip& clip) {
  JsonObject object;
  object.emplace("id", clip.id);
  object.emplace("assetId", clip.asset_id);
  object.emplace("in", json_number(clip.in_));
  object.emplace("out", json_number(clip.out));
  if (clip.speed) object.emplace("speed", json_number(*clip.speed));
  if (clip.curve) object.emplace("curve", speed_points_to_json(*clip.curve));
  if (clip.pattern) object.emplace("pattern", *clip.pattern);
  if (ParamMap tracks = keyframe_tracks_list(clip.params); !tracks.empty()) {
    object.emplace("params", params_to_json(tracks));
  }
  put_kept_part(object, "audio", clip.audio);
  put_kept_part(object, "transitionIn", clip.transition_in);
  put_kept_part(object, "grade", clip.grade);
  put_kept_part(object, "effects", clip.effects);
  put_kept_part(object, "layer", clip.layer);
  put_kept_part(object, "angle", clip.angle);
  json_put_kept(object, clip.extra);
  return Json(std::move(object));
}

std::optional<Clip> clip_from_json(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const JsonObject& object = value.as_object();
  std::optional<std::string> id = json_text(json_member(object, "id"));
  std::optional<std::string> asset_id = json_text(json_member(object, "assetId"));
  std::optional<double> in = json_double(json_member(object, "in"));
  std::optional<double> out = json_double(json_member(object, "out"));
  if (!id || !asset_id || !in || !out) return std::nullopt;
  Clip clip;
  clip.id = std::move(*id);
  clip.asset_id = std::move(*asset_id);
  clip.in_ = *in;
  clip.out = std::max(*in, *out);
  clip.speed = json_double(json_member(object, "speed"));
  clip.curve = speed_curve_from_json(json_member(object, "curve"));
  clip.pattern = json_text(json_member(object, "pattern"));
  clip.params = params_from_json(json_member(object, "params"));
  clip.audio = json_get_value(object, "audio");
  clip.transition_in = json_get_value(object, "transitionIn");
  clip.grade = json_get_value(object, "grade");
  clip.effects = json_get_value(object, "effects");
  clip.layer = json_get_value(object, "layer");
  clip.angle = json_get_value(object, "angle");
  clip.extra = json_extra_keys(object, {"id", "assetId", "in", "out", "speed", "curve", "pattern", "params", "audio",
                                        "transitionIn", "grade", "effects", "layer", "angle"});
  return clip;
}

std::pair<double, double> fit_sound_fades(double fade_in, double fade_out, double length) {
  double l = std::max(length, 0.0);
  double a = std::min(std::max(fade_in, 0.0), l);
  double b = std::min(std::max(fade_out, 0.0), l);
  if (a + b > 0 && a + b > l) {
    double scale = l / (a + b);
    a *= scale;
    b *= scale;
  }
  return {a, b};
}

}  // namespace fotarium::core::video
