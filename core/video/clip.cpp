#include "core/video/clip.h"

#include <algorithm>
#include <array>

namespace fotarium::core::video {

namespace {

constexpr std::array<std::string_view, 14> clip_keys = {"id",     "assetId",      "in",    "out",     "speed",
                                                        "curve",  "pattern",      "params", "audio",  "transitionIn",
                                                        "grade",  "effects",      "layer", "angle"};

}  // namespace

bool clip_writes_params(const ParamMap& params) { return keyframe_tracks_to_write(params); }

void write_clip(JsonWriter& writer, const Clip& clip) {
  JsonObjectOut object(writer, clip.extra);
  write_kept_part(object, "angle", clip.angle);
  object["assetId"].string(clip.asset_id);
  write_kept_part(object, "audio", clip.audio);
  if (clip.curve) write_speed_points(object["curve"], *clip.curve);
  write_kept_part(object, "effects", clip.effects);
  write_kept_part(object, "grade", clip.grade);
  object["id"].string(clip.id);
  write_json_number(object["in"], clip.in_);
  write_kept_part(object, "layer", clip.layer);
  write_json_number(object["out"], clip.out);
  if (keyframe_tracks_to_write(clip.params)) write_params(object["params"], clip.params);
  if (clip.pattern) object["pattern"].string(*clip.pattern);
  if (clip.speed) write_json_number(object["speed"], *clip.speed);
  write_kept_part(object, "transitionIn", clip.transition_in);
}

Json clip_to_json(const Clip& clip) {
  return json_written_by([&](JsonWriter& writer) { write_clip(writer, clip); });
}

std::optional<Clip> clip_from_json(JsonRef value) {
  std::optional<JsonRecord<14>> record = json_record(value, clip_keys);
  if (!record) return std::nullopt;
  const auto& known = record->known;
  std::optional<std::string> id = ref_text(known[0]);
  std::optional<std::string> asset_id = ref_text(known[1]);
  std::optional<double> in = ref_double(known[2]);
  std::optional<double> out = ref_double(known[3]);
  if (!id || !asset_id || !in || !out) return std::nullopt;
  Clip clip;
  clip.id = std::move(*id);
  clip.asset_id = std::move(*asset_id);
  clip.in_ = *in;
  clip.out = std::max(*in, *out);
  clip.speed = ref_double(known[4]);
  clip.curve = speed_curve_from_json(known[5]);
  clip.pattern = ref_text(known[6]);
  clip.params = params_from_json(known[7]);
  clip.audio = ref_kept(known[8]);
  clip.transition_in = ref_kept(known[9]);
  clip.grade = ref_kept(known[10]);
  clip.effects = ref_kept(known[11]);
  clip.layer = ref_kept(known[12]);
  clip.angle = ref_kept(known[13]);
  clip.extra = std::move(record->extra);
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
