#include "core/video/audio_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/video/json_forms.h"

namespace fotarium::core::video {

namespace {

constexpr double shortest_fade = 0.0005;

double positive_length(const JsonObject& object, std::string_view key) {
  std::optional<double> value = json_finite(json_member(object, key));
  return value && *value > 0 ? *value : 0.0;
}

FadeShape shape_from(const JsonObject& object, std::string_view key) {
  std::optional<std::string> name = json_text(json_member(object, key));
  if (name == "linear") return FadeShape::Linear;
  if (name == "fast") return FadeShape::Fast;
  return FadeShape::Smooth;
}

std::string_view shape_name(FadeShape shape) { return shape == FadeShape::Linear ? "linear" : "fast"; }

}  // namespace

std::string_view fade_shape_label(FadeShape shape) {
  switch (shape) {
    case FadeShape::Linear: return "Linear";
    case FadeShape::Fast: return "Fast (+3 dB)";
    case FadeShape::Smooth: break;
  }
  return "S-Curve";
}

double fade_shape_gain(FadeShape shape, double x) {
  switch (shape) {
    case FadeShape::Linear: return x;
    case FadeShape::Fast: return std::sin(x * std::numbers::pi / 2);
    case FadeShape::Smooth: break;
  }
  return (3 - 2 * x) * x * x;
}

AudioSettings audio_settings_from_json(const Json* value) {
  AudioSettings settings;
  if (value == nullptr || !value->is_object()) return settings;
  const JsonObject& object = value->as_object();
  settings.fade_in = positive_length(object, "fadeIn");
  settings.fade_out = positive_length(object, "fadeOut");
  settings.lead = positive_length(object, "lead");
  settings.tail = positive_length(object, "tail");
  settings.fade_in_shape = shape_from(object, "fadeInShape");
  settings.fade_out_shape = shape_from(object, "fadeOutShape");
  settings.detached = json_is_true(json_member(object, "detached"));
  settings.link = json_text(json_member(object, "link"));
  settings.extra = json_extra_keys(
      object, {"fadeIn", "fadeOut", "lead", "tail", "fadeInShape", "fadeOutShape", "detached", "link"});
  return settings;
}

std::optional<Json> audio_settings_to_json(const AudioSettings& settings) {
  JsonObject object = settings.extra;
  if (settings.fade_in > 0) object.insert_or_assign("fadeIn", json_number(settings.fade_in));
  if (settings.fade_out > 0) object.insert_or_assign("fadeOut", json_number(settings.fade_out));
  if (settings.fade_in_shape != FadeShape::Smooth) {
    object.insert_or_assign("fadeInShape", shape_name(settings.fade_in_shape));
  }
  if (settings.fade_out_shape != FadeShape::Smooth) {
    object.insert_or_assign("fadeOutShape", shape_name(settings.fade_out_shape));
  }
  if (settings.detached) object.insert_or_assign("detached", true);
  if (settings.lead > 0) object.insert_or_assign("lead", json_number(settings.lead));
  if (settings.tail > 0) object.insert_or_assign("tail", json_number(settings.tail));
  if (settings.link) object.insert_or_assign("link", *settings.link);
  if (object.empty()) return std::nullopt;
  return std::optional<Json>(std::in_place, std::move(object));
}

double audio_fade_gain(const AudioSettings& settings, double start, double end, double t) {
  double d = std::max(end - start, 0.0);
  double fade_in = std::min(std::max(settings.fade_in, 0.0), d);
  double fade_out = std::min(std::max(settings.fade_out, 0.0), d);
  if (fade_in + fade_out > 0 && d < fade_in + fade_out) {
    double scale = d / (fade_in + fade_out);
    fade_in *= scale;
    fade_out *= scale;
  }
  double gain = 1;
  if (fade_in > shortest_fade && t < start + fade_in) {
    gain = fade_shape_gain(settings.fade_in_shape, std::clamp((t - start) / fade_in, 0.0, 1.0));
  }
  if (fade_out > shortest_fade && t > end - fade_out) {
    gain *= fade_shape_gain(settings.fade_out_shape, std::clamp((end - t) / fade_out, 0.0, 1.0));
  }
  return gain;
}

}  // namespace fotarium::core::video
