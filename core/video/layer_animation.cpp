#include "core/video/layer_animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fotarium::core::video {

namespace {

double ease(double p) { return p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2; }

}  // namespace

void apply_layer_animation(std::string_view kind, double amount, bool entering, AnimationTransform& t) {
  double a = std::clamp(amount, 0.0, 1.0);
  double s = 1 - a;
  double toward = entering ? -1 : 1;  // the direction a leaving layer moves
  if (kind == "fade") {
    t.opacity *= 1 - a;
  } else if (kind == "pop") {
    double grow = s < 0.7 ? 1.12 * s / 0.7 : 1.12 - 0.12 * (s - 0.7) / 0.3;
    t.scale *= std::max(grow, 0.0);
  } else if (kind == "spin") {
    t.rotation += toward * 180 * a;
    t.scale *= 1 - 0.5 * a;
    t.opacity *= 1 - a;
  } else if (kind == "blur") {
    t.blur = std::max(t.blur, 0.04 * a);
    t.opacity *= 1 - 0.5 * a;
  } else if (kind == "rise") {
    t.y += toward * 0.08 * a;
    t.opacity *= 1 - a;
  } else if (kind == "zoomIn") {
    t.scale *= entering ? 1 - 0.6 * a : 1 + 0.6 * a;
    t.opacity *= 1 - 0.6 * a;
  } else if (kind == "zoomOut") {
    t.scale *= entering ? 1 + 0.6 * a : 1 - 0.6 * a;
    t.opacity *= 1 - 0.6 * a;
  } else if (kind == "bounce") {
    t.y -= toward * 0.25 * a * std::abs(std::cos(2.5 * std::numbers::pi * s));
    t.opacity *= std::min(4 * s, 1.0);
  } else if (kind == "slideUp") {
    t.y += toward * a;
  } else if (kind == "slideDown") {
    t.y -= toward * a;
  } else if (kind == "slideLeft") {
    t.x -= toward * a;
  } else if (kind == "slideRight") {
    t.x += toward * a;
  }
}

AnimationTransform layer_animation_transform(const std::optional<LayerAnimation>& animation, double time,
                                             double duration) {
  AnimationTransform transform;
  if (!animation || (!animation->in_kind && !animation->out_kind && !animation->loop_kind) || !(duration > 0)) {
    return transform;
  }
  double half = duration / 2;
  if (animation->in_kind) {
    double d = std::min(animation->in_duration, half);
    if (d > 0 && time < d) {
      double p = std::min(std::max(time, 0.0) / d, 1.0);
      apply_layer_animation(*animation->in_kind, 1 - ease(p), true, transform);
    }
  }
  if (animation->out_kind) {
    double d = std::min(animation->out_duration, half);
    if (d > 0 && time > duration - d) {
      double q = std::clamp((time - (duration - d)) / d, 0.0, 1.0);
      apply_layer_animation(*animation->out_kind, ease(q), false, transform);
    }
  }
  if (animation->loop_kind) {
    double u = time * std::max(animation->loop_speed, 0.05);
    double r = 2 * std::numbers::pi * u;
    const std::string& loop = *animation->loop_kind;
    if (loop == "sway") {
      transform.rotation += 4 * std::sin(r);
    } else if (loop == "spin") {
      transform.rotation -= 360 * u;
    } else if (loop == "pulse") {
      transform.scale *= 1 + 0.06 * (0.5 - 0.5 * std::cos(r));
    } else if (loop == "shake") {
      transform.x += 0.006 * std::sin(7.3 * r);
      transform.y += 0.006 * std::sin(9.1 * r + 1);
    } else if (loop == "float") {
      transform.y += 0.015 * std::sin(r);
    }
  }
  return transform;
}

}  // namespace fotarium::core::video
