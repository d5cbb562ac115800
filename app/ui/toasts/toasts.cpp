#include "app/ui/toasts/toasts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "app/state/app_state.h"
#include "app/ui/card_stack.h"
#include "app/ui/widgets/chips.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_information = 35;
constexpr Icon icon_error = 34;
constexpr Icon icon_close = 10;
constexpr float anchor_right = 16, anchor_bottom = 52;
constexpr float toast_gap = 8;
constexpr float margin_left = 12, margin_right = 0, margin_top = 4, margin_bottom = 4;
constexpr float radius = 10;

float snap32(float x) { return std::round(x * 32) / 32; }

}  // namespace

double notice_lifetime(const Notice& notice) { return 4.0 * (notice.error ? 2 : 1); }

std::optional<double> toasts_repaint_delay(const std::vector<Notice>& notices, SteadyTime now) {
  std::optional<double> earliest;
  for (const Notice& notice : notices) {
    double elapsed = std::chrono::duration<double>(now - notice.time).count();
    double remaining = std::max(0.0, notice_lifetime(notice) - elapsed);
    if (!earliest || remaining < *earliest) earliest = remaining;
  }
  if (!earliest) return std::nullopt;
  return *earliest + 0.030;
}

float toast_width(const Rect& content) {
  return std::min(snap32(content.Max.x) - snap32(content.Min.x) - 32, 380.0f);
}

void remove_notices_with_key(std::vector<Notice>& notices, const std::string& key) {
  std::erase_if(notices, [&](const Notice& notice) { return notice.key == key; });
}

void toast_texts(Ui& column, float width, const Notice& notice, const ThemeColors& colors) {
  kit::Layout& layout = column.layout();
  Vec2 top = layout.cursor();
  // The column keeps its width however short its lines are.
  layout.include(Rect(top, Vec2(top.x + width, top.y)));
  column.add_space(6);
  layout.spacing(Vec2(layout.spacing().x, 2));
  strong_label(column, notice.title, 13.5f, colors.text);
  if (!notice.detail.empty()) text_label(column, notice.detail, 12, colors.text_dim);
  column.add_space(6);
  layout.include(Rect(layout.cursor(), layout.cursor()));
}

void toast_row(Ui& row, const Notice& notice, const ThemeColors& colors, std::optional<std::string>& dismissed,
               float width) {
  Rect cell = row.allocate_exact(Vec2(20, 36));
  paint_icon(row.painter(), kit::centered_rect(cell.GetCenter(), Vec2(17, 17)),
             notice.error ? icon_error : icon_information, notice.error ? colors.warning : colors.success);
  const float text_width = std::max(0.0f, width - 92);
  row.child(kit::Direction::top_down, Vec2(text_width, 0),
            [&](Ui& column) { toast_texts(column, text_width, notice, colors); });
  if (icon_button(row, icon_close, "Close", false).clicked) dismissed = notice.key;
}

void toast_card(Ui& ui, float width, const Notice& notice, const ThemeColors& colors,
                std::optional<std::string>& dismissed) {
  const float content = width - 12;
  // The row centres its items in the height it had in the previous frame.
  float& row_height = ui.ctx().memory().kept<float>(ui.make_id("toast-row-height"));
  float measured = 0;
  ui.child(kit::Direction::left_to_right, Vec2(content, 0), [&](Ui& row) {
    row.layout().spacing(Vec2(8, 0));
    toast_row(row, notice, colors, dismissed, width);
    measured = row.layout().used().GetHeight();
  }, [&](kit::Layout& layout) { layout.cross(kit::Align::center, std::max(row_height, ui.style().interact_size.y)); });
  if (std::fabs(measured - row_height) > 0.01f) {
    row_height = measured;
    ui.ctx().repaint().request();
  }
}

void show_toasts(AppState& state, kit::Context& ctx) {
  // A copy: a card closed in this frame leaves the list only once every card is drawn.
  const std::vector<Notice> notices = state.activities.notices;
  if (notices.empty()) return;
  if (auto delay = toasts_repaint_delay(notices, std::chrono::steady_clock::now())) ctx.repaint_after(*delay);

  const Rect screen = ctx.screen_rect();
  const float W = toast_width(screen);
  const ThemeColors& colors = theme_colors(ctx.dark());
  const kit::Id stack_id = kit::id_combine(0, "toasts");
  CardStackLook look;
  look.area = "##toasts";
  look.layer = kit::Layer::toast;
  look.width = W;
  look.right = snap32(screen.Max.x) - anchor_right;
  look.bottom = snap32(screen.Max.y) - anchor_bottom;
  look.gap = toast_gap;
  look.margin_left = margin_left;
  look.margin_top = margin_top;
  look.margin_right = margin_right;
  look.margin_bottom = margin_bottom;
  look.radius = radius;
  look.fill = colors.control;
  look.border = colors.separator;
  look.shadow = colors.shadow;
  std::vector<std::string> keys;
  for (const Notice& notice : notices) keys.push_back(notice.key);
  std::optional<std::string> dismissed;
  card_stack(ctx, stack_id, look, keys, [&](std::size_t i, Ui& card) { toast_card(card, W, notices[i], colors, dismissed); });
  if (dismissed) remove_notices_with_key(state.activities.notices, *dismissed);
}

}  // namespace fotarium::app::ui
