#include "app/cull/stage_flash.h"

#include <algorithm>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::cull {

namespace {

constexpr double fade_start = 0.8;
constexpr float text_size = 15;

}  // namespace

float status_badge_alpha(double age) {
  if (age < 0 || age > status_badge_seconds) return 0;
  if (age < fade_start) return 1;
  return static_cast<float>((status_badge_seconds - age) / (status_badge_seconds - fade_start));
}

void paint_status_badge(const kit::Painter& p, const kit::Rect& rect, const std::optional<StatusBadge>& badge,
                        double now) {
  if (!badge) return;
  double age = now - badge->time;
  if (age > status_badge_seconds) return;
  float a = std::clamp(status_badge_alpha(age), 0.0f, 1.0f);
  if (a <= 0) return;
  kit::Vec2 c = rect.GetCenter();
  const auto& layout = p.fonts().layout(kit::FontFamily::semibold, text_size, badge->text);
  kit::Vec2 ts = layout.size();
  float width = std::max(ts.x + 40, 120.0f);
  kit::Rect pill(c.x - width / 2, c.y - 48, c.x + width / 2, c.y + 48);
  p.push_clip(rect);
  p.rect_filled(pill, 18, kit::faded(kit::rgba(0, 0, 0, 165), a));
  ui::paint_icon(p, kit::centered_rect(kit::Vec2(c.x, c.y - 14), kit::Vec2(30, 30)), badge->icon,
                 kit::faded(badge->color, a));
  if (!badge->text.empty())
    p.text_layout(layout, kit::Vec2(c.x - ts.x / 2, c.y + 16), kit::faded(kit::rgba(255, 255, 255, 255), a));
  p.pop_clip();
}

void stage_flash_paint(kit::Ui& ui, const kit::Rect& rect, const std::optional<StageFlash>& flash) {
  if (!flash) return;
  double now = ui.ctx().time();
  if (now - flash->time > status_badge_seconds) return;
  paint_status_badge(ui.painter(), rect, flash, now);
  // Nothing changes until the fade starts; then every frame until it has gone.
  double age = now - flash->time;
  if (age < fade_start) ui.ctx().repaint_after(fade_start - age);
  else ui.ctx().repaint().request();
}

}  // namespace fotarium::app::cull
