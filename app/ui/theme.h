// The two looks of the window, light and dark: the toolkit styles built once at start-up,
// the program's colour record `ThemeColors`, the system's light or dark setting and the
// per-frame choice between the two looks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/ui/kit/color.h"
#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

using kit::Color;

struct ThemeColors {
  Color background, background_alt, sidebar, control, bar, separator, control_border, field, hover, pressed,
      text_field_fill, idle_outline, track, knob, knob_border, quiet, text, text_dim, text_faint, accent, accent_fill,
      accent_fill_light, accent_fill_deep, accent_fill_disabled, on_accent, accent_soft, muted, success, warning,
      danger, favorite, shadow, shadow_strong, focus;
  std::uint32_t dark = 0;
};

extern const ThemeColors light_theme_colors;
extern const ThemeColors dark_theme_colors;

// The record matching the dark-mode flag of the style in use.
const ThemeColors& theme_colors(bool dark);
inline const ThemeColors& theme_colors(const kit::Ui& ui) { return theme_colors(ui.dark()); }

// Sheets and option rows name the same record `Palette`, with the roles surface
// (background_alt), surface_high (control), surface_low (bar), border (separator) and
// backdrop (shadow_strong).
using Palette = ThemeColors;

// The focus ring: accent faded to 0.85. The label on a disabled accent fill: white at 85 %.
Color focus_ring_color(bool dark);
inline constexpr Color disabled_on_accent = kit::rgba(217, 217, 217, 217);

// The desktop's light or dark preference is read and followed off the window thread
// (app/desktop_watch.h); these turn its values into the preference.
// The portal's color-scheme value: 1 prefers dark; 0 (no preference) and 2 (light) do not.
bool portal_color_scheme_is_dark(std::uint32_t value);
// GSettings' color-scheme text: "prefer-dark" is dark.
bool gsettings_color_scheme_is_dark(const std::string& value);

// Builds the light or the dark palette and stores it in the toolkit's slot for that theme.
void build_palette(kit::Context& ctx, bool dark);

// The choice of the frame: FOTARIUM_APPEARANCE when it is exactly "light" or "dark", else the
// `appearance` setting ("dark" dark, "system" the system's reading, anything else light).
bool choose_dark(const char* fotarium_appearance, const std::optional<std::string>& appearance_setting,
                 bool system_dark);

// The frame's theme step: chooses the look from the system's preference as last read, and
// switches the toolkit's style when the choice changes.
class ThemeStep {
 public:
  // Where the choice goes to the window's title bar: called at the first update and
  // whenever the choice changes; whether it worked is not asked.
  void on_title_bar(std::function<void(bool dark)> set_title_bar) { set_title_bar_ = std::move(set_title_bar); }
  // Returns the choice. `system_dark` is the system's preference (light when it says none).
  bool update(kit::Context& ctx, bool system_dark, const std::optional<std::string>& appearance_setting,
              const char* fotarium_appearance);

 private:
  std::function<void(bool)> set_title_bar_;
  std::optional<bool> title_bar_dark_;  // the choice last given to the title bar
};

}  // namespace fotarium::app::ui
