// The UI scale the desktop asks for, from the settings where desktops keep it: the X
// resource Xft.dpi, GNOME's scaling factor and text scaling factor (GSettings
// org.gnome.desktop.interface), and GTK's GDK_SCALE; then times FOTARIUM_SCALE.
#pragma once

#include <optional>

namespace fotarium::app {

struct ScaleSources {
  std::optional<double> xft_dpi;                  // the Xft.dpi resource (96 is 1)
  std::optional<double> gdk_scale;                // GDK_SCALE
  std::optional<unsigned> gnome_scaling_factor;   // 0 lets the desktop choose
  std::optional<double> gnome_text_scaling_factor;
  friend bool operator==(const ScaleSources&, const ScaleSources&) = default;
};

// The desktop's scale: a window scale times a text scale.
// - The window scale is GDK_SCALE when it is a whole number from 1 to 8, else GNOME's scaling
//   factor when it is 1 or more, else 1.
// - The text scale is Xft.dpi / 96 when Xft.dpi is set (48 to 480), divided by GNOME's
//   scaling factor when that is 1 or more, since GNOME writes Xft.dpi with its window scale
//   in it; else GNOME's text scaling factor (0.5 to 3); else 1.
double desktop_scale(const ScaleSources& sources);

// GDK_SCALE's value, when it is set.
std::optional<double> parse_gdk_scale(const char* value);

// The UI scale: the desktop's scale (0.5 to 4) times FOTARIUM_SCALE (0.5 to 4; anything
// else counts as 1).
float ui_scale_from(double desktop, const char* fotarium_scale);

}  // namespace fotarium::app
