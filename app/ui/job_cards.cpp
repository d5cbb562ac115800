#include "app/ui/job_cards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/ui/card_stack.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/labels.h"
#include "core/text/unicode.h"
#include "platform/shell/opening.h"
#include "platform/shell/show_in_explorer.h"
#include "platform/window/drag_out.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_folder = 2;
constexpr Icon icon_close = 10;
constexpr Icon icon_picture = 27;
constexpr Icon icon_done = 35;
constexpr Icon icon_drag = 38;

constexpr float thumb_w = 64, thumb_h = 48;
constexpr float close_width = 40;  // as wide as every icon button
constexpr float card_gap = 8;
constexpr float margin_left = 10, margin_right = 2, margin_top = 8, margin_bottom = 6;

Color pick(bool dark, Color dark_color, Color light_color) { return dark ? dark_color : light_color; }

float snap32(float x) { return std::round(x * 32) / 32; }

CardAction thumbnail_area(Ui& ui, AppState& state, const JobResult& result) {
  const bool dark = ui.dark();
  kit::Sense sense{true, false, true, false};
  Response r = ui.allocate_and_sense(Vec2(thumb_w, thumb_h), sense, 0, true);
  const Rect& area = r.rect;
  kit::Painter p = ui.painter();
  p.rect_filled(area, 6, pick(dark, kit::rgb(0x30, 0x30, 0x32), kit::rgb(0xEE, 0xEE, 0xF0)));
  if (result.file) {
    std::optional<ThumbnailTexture> texture =
        request_thumbnail(state.thumbnails, *result.file, thumb_w * ui.ctx().pixels_per_point());
    if (texture && texture->texture) {
      auto [uv0, uv1] = thumbnail_crop_uv(Vec2(texture->width, texture->height), area.GetSize());
      p.draw_list()->AddImageRounded(reinterpret_cast<ImTextureID>(texture->texture->id()), area.Min, area.Max, uv0,
                                     uv1, kit::paint_color(kit::rgb(255, 255, 255)), 6);
    } else {
      paint_icon(p, kit::centered_rect(area.GetCenter(), Vec2(18, 18)), icon_picture,
                 pick(dark, kit::rgb(0x7C, 0x7C, 0x80), kit::rgb(0x9A, 0x9A, 0x9F)));
    }
  }
  p.rect_stroke_inside(area, 6, 1, pick(dark, kit::rgb(0x3A, 0x3A, 0x3C), kit::rgb(0xE2, 0xE2, 0xE4)));
  Vec2 badge(area.Max.x - 10, area.Max.y - 10);
  p.circle_filled(badge, 8, kit::rgba(0, 0, 0, 0x8C));
  paint_icon(p, kit::centered_rect(badge, Vec2(8, 8)), icon_drag, kit::rgb(255, 255, 255));
  std::string first = result.outputs.empty() ? std::string()
                                             : core::decode_utf8_lossy(result.outputs.front().filename().native());
  ui.ctx().tooltip(r, fmt::format("Drag {} into the file manager, Discord or a mail; tap to play it", first));

  // A press that moves far enough becomes a drag, once per press.
  // The release that ends a drag is no click.
  bool& dragging = ui.ctx().memory().kept<bool>(r.id);
  const bool dragged_before = dragging;
  if (!r.pressed && !r.dragged) dragging = false;
  if (r.dragged && !dragging && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    dragging = true;
    if (!result.outputs.empty()) return {CardAction::Kind::drag, result.outputs};
  }
  if (r.clicked && !dragged_before) {
    if (result.play) return {CardAction::Kind::open, {*result.play}};
    if (!result.outputs.empty()) return {CardAction::Kind::open, {result.outputs.front()}};
  }
  return {};
}

CardAction text_column(Ui& ui, const JobResult& result, float width) {
  const bool dark = ui.dark();
  CardAction action;
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& column) {
    column.layout().spacing(Vec2(6, 2));
    column.child(kit::Direction::left_to_right, Vec2(width, 0), [&](Ui& row) {
      row.layout().spacing(Vec2(4, 0));
      Rect slot = row.allocate_exact(Vec2(20, 15));
      paint_icon(row.painter(), Rect(slot.Min.x + 2, slot.Min.y, slot.Min.x + 17, slot.Min.y + 15), icon_done,
                 pick(dark, kit::rgb(0x32, 0xD7, 0x4B), kit::rgb(0x28, 0xA7, 0x45)));
      strong_label(row, result.title, 13.5f, pick(dark, kit::rgb(0xF2, 0xF2, 0xF2), kit::rgb(0x1D, 0x1D, 0x1F)));
    }, [](kit::Layout& layout) { layout.cross(kit::Align::center); });
    if (!result.detail.empty()) {
      text_label(column, result.detail, 12, pick(dark, kit::rgb(0xAA, 0xAA, 0xAF), kit::rgb(0x6B, 0x6B, 0x70)));
    }
    column.add_space(2);
    // On a narrow screen the second button goes below the first rather than over the Close.
    column.child(kit::Direction::left_to_right, Vec2(width, 0), [&](Ui& buttons) {
      buttons.layout().spacing(Vec2(6, 6)).wrapping();
      if (result.play) {
        Response play = action_button(buttons, no_icon, "Play", ButtonLook::secondary, true);
        buttons.ctx().tooltip(play, "Open it in the default player");
        if (play.clicked) action = {CardAction::Kind::open, {*result.play}};
      }
      Response show =
          action_button(buttons, icon_folder, "Show in File Manager", ButtonLook::secondary, !result.outputs.empty());
      if (show.clicked) action = {CardAction::Kind::show, result.outputs};
    });
  });
  return action;
}

void run_card_action(const CardAction& action) {
  switch (action.kind) {
    case CardAction::Kind::open:
      platform::shell::open_with_default_app(action.paths.front());
      break;
    case CardAction::Kind::show:
      platform::shell::show_in_explorer(action.paths);
      break;
    case CardAction::Kind::drag:
      (void)platform::window::drag_files_out(action.paths);
      break;
    case CardAction::Kind::none:
    case CardAction::Kind::close:
      break;
  }
}

}  // namespace

float job_cards_width(float screen_left, float screen_right) {
  return std::min(snap32(screen_right) - snap32(screen_left) - 32, 400.0f);
}

float job_cards_bottom_offset(std::size_t notices) { return 52 + 64 * static_cast<float>(notices); }

std::pair<Vec2, Vec2> thumbnail_crop_uv(Vec2 texture, Vec2 area) {
  if (texture.x <= 0 || texture.y <= 0 || area.x <= 0 || area.y <= 0) return {Vec2(0, 0), Vec2(1, 1)};
  float a = texture.x / texture.y, b = area.x / area.y;
  if (a > b) return {Vec2((1 - b / a) / 2, 0), Vec2((1 + b / a) / 2, 1)};
  return {Vec2(0, (1 - a / b) / 2), Vec2(1, (1 + a / b) / 2)};
}

CardAction job_result_card(Ui& ui, AppState& state, const JobResult& result, float width) {
  CardAction action;
  // The row centres its items in the height it had in the previous frame.
  float& row_height = ui.ctx().memory().kept<float>(ui.make_id(result.key));
  float measured = 0;
  ui.child(kit::Direction::left_to_right, Vec2(width, 0), [&](Ui& row) {
    row.layout().spacing(Vec2(10, 0));
    CardAction thumb = thumbnail_area(row, state, result);
    // The texts take what the thumbnail and the Close button leave of the row.
    CardAction texts = text_column(row, result, std::max(row.available_width() - close_width - 10, 0.0f));
    Response close = icon_button(row, icon_close, "Close", false);
    if (close.clicked) {
      action = {CardAction::Kind::close, {}};
    } else if (texts.kind != CardAction::Kind::none) {
      action = texts;
    } else {
      action = thumb;
    }
    measured = row.layout().used().GetHeight();
  }, [&](kit::Layout& layout) { layout.cross(kit::Align::center, row_height); });
  if (std::fabs(measured - row_height) > 0.01f) {
    row_height = measured;
    ui.ctx().repaint().request();
  }
  return action;
}

std::vector<DrawnCard> draw_job_cards(AppState& state, kit::Context& ctx, const std::vector<JobResult>& results) {
  std::vector<DrawnCard> cards;
  if (results.empty()) return cards;
  const bool dark = ctx.dark();
  const Rect screen = ctx.screen_rect();
  const float W = job_cards_width(screen.Min.x, screen.Max.x);
  const kit::Id stack_id = kit::id_combine(0, "job-cards");
  CardStackLook look;
  look.area = "##job-cards";
  look.layer = kit::Layer::foreground;
  look.width = W;
  look.right = snap32(screen.Max.x) - 16;
  look.bottom = screen.Max.y - job_cards_bottom_offset(state.activities.notices.size());
  look.gap = card_gap;
  look.margin_left = margin_left;
  look.margin_top = margin_top;
  look.margin_right = margin_right;
  look.margin_bottom = margin_bottom;
  look.radius = 10;
  look.fill = pick(dark, kit::rgb(0x2E, 0x2E, 0x30), kit::rgb(0xFF, 0xFF, 0xFF));
  look.border = pick(dark, kit::rgb(0x3A, 0x3A, 0x3C), kit::rgb(0xE2, 0xE2, 0xE4));
  look.shadow = pick(dark, kit::rgba(0, 0, 0, 0x6E), kit::rgba(0, 0, 0, 0x1C));
  std::vector<std::string> keys;
  for (const JobResult& result : results) keys.push_back(result.key);
  std::vector<CardAction> actions(results.size());
  std::vector<Rect> frames = card_stack(ctx, stack_id, look, keys, [&](std::size_t i, Ui& card) {
    actions[i] = job_result_card(card, state, results[i], W - 12);
  });
  for (std::size_t i = 0; i < frames.size(); ++i) cards.push_back({results[i].key, frames[i], std::move(actions[i])});
  return cards;
}

void jobs_frame(AppState& state, kit::Context& ctx) {
  jobs_collect(state);
  // The cards are drawn from a copy: a Close changes the list only once all are drawn.
  std::vector<JobResult> results = recent_jobs();
  for (const DrawnCard& card : draw_job_cards(state, ctx, results)) {
    if (card.action.kind == CardAction::Kind::close) {
      recent_jobs_remove(card.key);
    } else {
      run_card_action(card.action);
    }
  }
}

}  // namespace fotarium::app::ui
