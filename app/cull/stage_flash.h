// The short confirmation flashed over a photo after its marks change: a dark pill with an
// icon and a word, shown for 1.1 s and fading over its last 0.3 s.
#pragma once

#include <optional>
#include <string>

#include "app/ui/kit/context.h"
#include "app/ui/widgets/icons.h"

namespace fotarium::app::cull {

namespace kit = ui::kit;

struct StatusBadge {
  std::string text;
  double time = 0;  // toolkit clock seconds when it was set
  kit::Color color = kit::rgba(255, 255, 255, 255);
  ui::Icon icon = ui::no_icon;
};
// The viewer calls the same record its flash.
using StageFlash = StatusBadge;

inline constexpr double status_badge_seconds = 1.1;

// The badge's opacity `age` seconds after it was set: 1, fading over the last 0.3 s, 0 after.
float status_badge_alpha(double age);
// Paints the badge centred on `rect`, clipped to it; nothing when none or expired.
void paint_status_badge(const kit::Painter& painter, const kit::Rect& rect, const std::optional<StatusBadge>& badge,
                        double now);
// Paints the flash over `rect` and asks for frames while it shows.
void stage_flash_paint(kit::Ui& ui, const kit::Rect& rect, const std::optional<StageFlash>& flash);

}  // namespace fotarium::app::cull
