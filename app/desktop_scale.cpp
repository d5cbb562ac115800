#include "app/desktop_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fotarium::app {

namespace {

std::optional<double> parse_number(const char* value) {
  if (!value || !*value) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(value, &end);
  if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> parse_gdk_scale(const char* value) { return parse_number(value); }

double desktop_scale(const ScaleSources& s) {
  double gnome_window = s.gnome_scaling_factor && *s.gnome_scaling_factor >= 1 ? *s.gnome_scaling_factor : 1.0;
  double window = gnome_window;
  if (s.gdk_scale && *s.gdk_scale >= 1 && *s.gdk_scale <= 8 && std::floor(*s.gdk_scale) == *s.gdk_scale)
    window = *s.gdk_scale;
  double text = 1.0;
  if (s.xft_dpi && *s.xft_dpi >= 48 && *s.xft_dpi <= 480) {
    text = *s.xft_dpi / 96.0 / gnome_window;
  } else if (s.gnome_text_scaling_factor && *s.gnome_text_scaling_factor >= 0.5 &&
             *s.gnome_text_scaling_factor <= 3) {
    text = *s.gnome_text_scaling_factor;
  }
  return window * text;
}

float ui_scale_from(double desktop, const char* fotarium_scale) {
  double base = std::isfinite(desktop) ? std::clamp(desktop, 0.5, 4.0) : 1.0;
  double user = 1.0;
  if (auto v = parse_number(fotarium_scale)) user = std::clamp(*v, 0.5, 4.0);
  return static_cast<float>(base * user);
}

}  // namespace fotarium::app
