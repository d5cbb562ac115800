#include "app/ui/sheets/sheet_widgets.h"

#include <algorithm>
#include <cmath>

#include "app/send/send_sheet.h"
#include "app/state/app_state.h"
#include "app/ui/job_cards.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_check = 36;
constexpr Icon icon_picture = 27;
constexpr Color white = kit::rgb(255, 255, 255);
constexpr float tile_radius = 5;

}  // namespace

Color checkbox_fill(const Palette& palette, bool on, bool pressed, bool hovered) {
  if (on) return pressed ? palette.accent_fill_deep : hovered ? palette.accent_fill_light : palette.accent_fill;
  return hovered ? palette.hover : palette.text_field_fill;
}

Response checkbox_row(Ui& ui, bool& on, std::string_view label) {
  const Palette& c = theme_colors(ui);
  float text_width = label.empty() ? 0 : label_width(ui, kit::FontFamily::text, 14, label);
  Response r = ui.allocate_and_sense(Vec2(text_width + 30, 32), kit::Sense::click_and_focus(), 6);
  if (r.clicked) {
    on = !on;
    r.mark_changed();
  }
  kit::Painter p = ui.painter();
  float middle = r.rect.GetCenter().y;
  Rect box = kit::centered_rect(Vec2(r.rect.Min.x + 10, middle), Vec2(19, 19));
  p.rect_filled(box, 5, checkbox_fill(c, on, r.pressed, r.hovered));
  if (on) paint_icon(p, kit::grown(box, -4), icon_check, white);
  else p.rect_stroke_inside(box, 5, 1, c.idle_outline);
  if (!label.empty()) paint_label(p, kit::FontFamily::text, 14, r.rect.Min.x + 30, middle, c.text, label);
  ui.focus_ring(r, box, 7, focus_ring_color(ui.dark()));
  return r;
}

void icon_line_row(Ui& ui, Icon icon, Color icon_color, std::string_view text, Color text_color) {
  float height = ui.style().interact_size.y;
  ui.child(
      kit::Direction::left_to_right, Vec2(ui.available_width(), height),
      [&](Ui& row) {
        row.layout().spacing(Vec2(5, 0));
        if (icon != no_icon) {
          Rect box = row.allocate(Vec2(13, 16));
          paint_icon(row.painter(), box, icon, icon_color);
        }
        line_label(row, text, 12.5f, text_color);
      },
      [&](kit::Layout& layout) { layout.cross(kit::Align::center, height); });
}

std::pair<Vec2, Vec2> media_tile_uv(Vec2 tile, Vec2 texture) { return thumbnail_crop_uv(texture, tile); }

std::uint8_t media_tile_tint(float opacity) {
  float value = std::clamp(opacity * 255 + 0.5f, 0.0f, 255.0f);
  if (std::isnan(value)) return 0;
  return static_cast<std::uint8_t>(value);
}

Response media_thumb_tile(AppState& state, Ui& ui, const core::MediaFile& file, float width, float height,
                          float opacity) {
  const Palette& c = theme_colors(ui);
  Response r = ui.allocate_and_sense(Vec2(width, height), kit::Sense::drag_and_focus(), 0, true);
  kit::Painter p = ui.painter();
  p.rect_filled(r.rect, tile_radius, c.quiet);
  float wanted = std::max(width, height) * ui.ctx().pixels_per_point();
  std::optional<ThumbnailTexture> texture = request_thumbnail(state.thumbnails, file, wanted);
  if (texture && texture->texture) {
    auto [uv0, uv1] = media_tile_uv(Vec2(width, height), Vec2(texture->width, texture->height));
    std::uint8_t tint = media_tile_tint(opacity);
    p.draw_list()->AddImageRounded(reinterpret_cast<ImTextureID>(texture->texture->id()), r.rect.Min, r.rect.Max, uv0,
                                   uv1, IM_COL32(tint, tint, tint, tint), tile_radius);
  } else {
    paint_icon(p, kit::centered_rect(r.rect.GetCenter(), Vec2(16, 16)), icon_picture, c.text_faint);
  }
  p.rect_stroke_inside(r.rect, tile_radius, 1, c.separator);
  return r;
}

void send_file_row(AppState& state, Ui& ui, const SendSheet& sheet, const core::MediaFile& file) {
  const Palette& c = theme_colors(ui);
  float height = std::max(ui.style().interact_size.y, 48.0f);
  ui.child(
      kit::Direction::left_to_right, Vec2(ui.available_width(), height),
      [&](Ui& row) {
        row.layout().spacing(Vec2(12, 0));
        media_thumb_tile(state, row, file, 48, 36, 1);
        send_file_details(row, file, sheet, c.text, c.text_dim, c.success, c.warning);
      },
      [&](kit::Layout& layout) { layout.cross(kit::Align::center, height); });
}

}  // namespace fotarium::app::ui
