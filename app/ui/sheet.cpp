#include "app/ui/sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <SDL_keycode.h>

#include "app/ui/widgets/buttons.h"

namespace fotarium::app::ui {

namespace {

float clamp_request(float requested, float limit, float minimum) {
  float v = std::isnan(limit) ? requested : std::min(requested, limit);
  return std::max(v, minimum);
}

constexpr kit::Id kCloseRequestId = 0x5348454554434C53ull;  // per-frame flag of the sheet being drawn
constexpr kit::Id kTopmostId = 0x534845455454504Full;      // the sheet drawn last in the previous frame

struct Topmost {
  kit::Id last = 0;  // drawn last in `frame`
  std::uint64_t frame = 0;
  kit::Id previous = 0;  // drawn last in `previous_frame`, the frame before
  std::uint64_t previous_frame = 0;
};

}  // namespace

SheetGeometry sheet_geometry(float width, float body_height, Vec2 screen) {
  return {clamp_request(width, screen.x - 48, 320), clamp_request(body_height, screen.y - 220, 120)};
}

void close_enclosing_sheet(kit::Context& ctx) { ctx.memory().frame<bool>(kCloseRequestId) = true; }

bool show_sheet(kit::Context& ctx, const SheetParams& spec, const std::function<void(Ui&)>& body,
                const std::function<void(Ui&)>& footer) {
  const Palette& P = theme_colors(ctx.dark());
  Vec2 screen = ctx.screen_size();
  SheetGeometry g = sheet_geometry(spec.width, spec.body_height, screen);
  const float W = g.width, R = 12;
  kit::Id sheet_id = kit::id_combine(kit::id_combine(0, "sheet"), spec.id);
  struct Drawn {
    float height = 0;
    std::uint64_t frame = 0;  // the last frame it was drawn in
  };
  Drawn& drawn = ctx.memory().kept<Drawn>(sheet_id);
  float& last_height = drawn.height;
  // A sheet that was not drawn in the previous frame is measured first and shown from the
  // next frame on, centred with its real height.
  bool hidden = drawn.frame == 0 || drawn.frame + 1 != ctx.frame_number();
  drawn.frame = ctx.frame_number();
  // The sheet drawn last in the previous frame is the topmost one; a sheet that is alone (or
  // new) counts as topmost too.
  // The record of this frame is written as sheets are drawn, so the previous frame's is
  // kept beside it: a sheet drawn under another is never taken for the topmost one.
  Topmost& topmost = ctx.memory().kept<Topmost>(kTopmostId);
  if (topmost.frame != ctx.frame_number()) {
    topmost.previous = topmost.last;
    topmost.previous_frame = topmost.frame;
  }
  bool is_topmost = topmost.previous == sheet_id || topmost.previous_frame + 1 < ctx.frame_number();
  ctx.memory().frame<bool>(kCloseRequestId) = false;
  bool close = false;

  // The sheet holds the keyboard; the backdrop takes every click outside it, and is no Tab stop.
  ctx.begin_scope(sheet_id, kit::Layer::foreground);
  ctx.area("##sheet-backdrop-" + spec.id, kit::Layer::foreground, ctx.screen_rect(), [&](Ui& ui) {
    ui.painter().rect_filled(ctx.screen_rect(), 0, P.shadow_strong);
    Response r = ui.sense(kit::id_combine(sheet_id, "backdrop"), ctx.screen_rect(), kit::Sense::click_only());
    if (r.clicked && !r.keyboard_activated) close = true;
  }, true, hidden);

  Vec2 origin(std::floor((screen.x - W) / 2), std::floor((screen.y - last_height) / 2));
  Rect sheet_rect(origin, Vec2(origin.x + W, origin.y + std::max(last_height, 1.0f)));
  ctx.area("##sheet-" + spec.id, kit::Layer::foreground, sheet_rect, [&](Ui& outer) {
    ImDrawList* list = outer.painter().draw_list();
    // The shadow reaches past the sheet, and the height is known only once laid out.
    list->PushClipRect(Vec2(0, 0), screen, false);
    list->ChannelsSplit(2);
    list->ChannelsSetCurrent(1);
    float x0 = origin.x, y = origin.y;

    // Header band.
    Rect header_row_bounds(x0 + 24, y + 16, x0 + W - 24, std::numeric_limits<float>::infinity());
    Ui header(ctx, kit::Layout(header_row_bounds, kit::Direction::left_to_right, Vec2(14, 6)),
              kit::id_combine(sheet_id, "header"), kit::Layer::foreground, list);
    header.set_hidden(hidden);
    sheet_header_row(header, spec.icon, spec.accent, spec.title, spec.subtitle, P.text, P.text_dim);
    float header_h = 16 + (header.layout().empty() ? 0 : header.layout().used().GetHeight()) + 16;
    Rect header_band(x0, y, x0 + W, y + header_h);
    y += header_h;
    Rect separator1(x0, y, x0 + W, y + 1);
    y += 1;

    // Body: a vertical scroll area with 24 pt of margin on every side.
    Ui body_host(ctx, kit::Layout(Rect(x0, y, x0 + W, y + g.body_height), kit::Direction::top_down, Vec2(8, 0)),
                 kit::id_combine(sheet_id, "body-host"), kit::Layer::foreground, list);
    body_host.set_hidden(hidden);
    body_host.scroll_area("sheet-body:" + spec.id, g.body_height, [&](Ui& inner, Rect) {
      Rect b = inner.layout().bounds();
      inner.layout() = kit::Layout(Rect(b.Min.x + 24, b.Min.y + 24, b.Max.x - 24, b.Max.y), kit::Direction::top_down,
                                   Vec2(8, 8));
      inner.layout().include(Rect(b.Min, Vec2(b.Min.x + 1, b.Min.y + 24)));
      body(inner);
      inner.layout().include(Rect(b.Min.x, inner.layout().used().Max.y, b.Min.x + 1, inner.layout().used().Max.y + 24));
    });
    float body_h = body_host.layout().used().GetHeight();
    y += body_h;
    Rect separator2(x0, y, x0 + W, y + 1);
    y += 1;

    // Footer band: a row W − 48 wide and 36 high, items 8 apart, centred vertically.
    Rect footer_row(x0 + 24, y + 12, x0 + W - 24, y + 48);
    kit::Layout footer_layout(footer_row, kit::Direction::left_to_right, Vec2(8, 6));
    footer_layout.cross(kit::Align::center, 36);
    Ui footer_ui(ctx, footer_layout, kit::id_combine(sheet_id, "footer"), kit::Layer::foreground, list);
    footer_ui.set_hidden(hidden);
    footer(footer_ui);
    Rect footer_band(x0, y, x0 + W, y + 60);
    y += 60;
    // A new height re-centres the sheet in the next frame, which is asked for at once.
    if (std::fabs(last_height - (y - origin.y)) > 0.01f) ctx.repaint().request();
    last_height = y - origin.y;
    Rect frame(origin, Vec2(x0 + W, y));

    list->ChannelsSetCurrent(0);
    kit::Painter p = outer.painter();
    p.shadow(frame, R, Vec2(0, 12), 36, P.shadow);
    p.rect_filled(frame, R, P.background_alt);
    p.rect_filled(header_band, R, P.control, kit::corners_top);
    p.rect_filled(footer_band, R, P.bar, kit::corners_bottom);
    Color line = ctx.dark() ? kit::rgb(0x3A, 0x3A, 0x3C) : kit::rgb(0xE2, 0xE2, 0xE4);
    p.rect_filled(separator1, 0, line);
    p.rect_filled(separator2, 0, line);
    list->ChannelsSetCurrent(1);
    p.rect_stroke_inside(frame, R, 1, P.separator);
    list->ChannelsMerge();
    list->PopClipRect();
  }, true, hidden);
  if (hidden) ctx.repaint().request();

  if (ctx.memory().frame<bool>(kCloseRequestId)) close = true;
  if (is_topmost && !ctx.any_popup_open() &&
      ctx.input().consume_if([](const kit::KeyEvent& e) {
        return e.pressed && e.key == SDLK_ESCAPE && !e.modifiers.ctrl && !e.modifiers.alt && !e.modifiers.shift;
      }))
    close = true;
  ctx.end_scope();
  // The owner stops drawing a sheet that asked to close: the keyboard is free from the next frame.
  if (close) ctx.interaction().close_scope(sheet_id);
  // Recorded for the next frame: the sheet drawn last is the topmost one.
  topmost.last = sheet_id;
  topmost.frame = ctx.frame_number();
  return close;
}

void sheet_header_text(Ui& ui, std::string_view title, std::string_view subtitle, Color title_color,
                       Color subtitle_color) {
  ui.layout().spacing(Vec2(ui.layout().spacing().x, 2));
  float avail = ui.available_width();
  bool cut = false;
  std::string shown = kit::elide(ui.fonts(), kit::FontFamily::semibold, 17, title, avail, &cut);
  float tw = kit::text_size(ui.fonts(), kit::FontFamily::semibold, 17, shown).x;
  Response r = ui.allocate_and_sense(Vec2(cut ? avail : tw, 17), kit::Sense::hover());
  ui.painter().text(kit::FontFamily::semibold, 17, r.rect.Min, title_color, shown);
  if (cut) ui.ctx().tooltip(r, title);
  if (!subtitle.empty()) text_label(ui, subtitle, 13, subtitle_color);
}

void sheet_header_row(Ui& ui, Icon icon, Color accent, std::string_view title, std::string_view subtitle,
                      Color title_color, Color subtitle_color) {
  ui.layout().spacing(Vec2(14, ui.layout().spacing().y));
  // The tile and the column share a row; the shorter is centred against the taller.
  float column_width = std::max(0.0f, ui.available_width() - 40 - 14);
  float text_h = 17;
  if (!subtitle.empty())
    text_h += 2 + kit::text_size(ui.fonts(), kit::FontFamily::text, 13, subtitle, std::max(1.0f, column_width)).y;
  float row_h = std::max(40.0f, text_h);
  ui.layout().cross(kit::Align::center, row_h);
  icon_tile(ui, icon, 40, accent);
  ui.child(kit::Direction::top_down, Vec2(column_width, text_h),
           [&](Ui& column) { sheet_header_text(column, title, subtitle, title_color, subtitle_color); });
}

void sheet_header(Ui& ui, const SheetHeader& h) {
  sheet_header_row(ui, h.icon, h.tile_color, h.title, h.subtitle, h.title_color, h.subtitle_color);
}

std::vector<std::string> message_lines(std::string_view message) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t lf = message.find('\n', start);
    std::string_view line = message.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

void sheet_message_body(Ui& ui, std::string_view message, Color color) {
  for (const std::string& line : message_lines(message)) text_label(ui, line, 14, color);
}

void footer_done_button(Ui& ui, bool& done) {
  if (action_button(ui, no_icon, "Done", ButtonLook::primary, true).clicked) done = true;
}

void footer_cancel_button(Ui& ui, bool& cancel) {
  if (action_button(ui, no_icon, "Cancel", ButtonLook::secondary, true).clicked) cancel = true;
}

void footer_status_text(Ui& ui, std::string_view text, std::uint8_t status, std::span<const Color> colors) {
  Color color = status < colors.size() ? colors[status] : theme_colors(ui).text_dim;
  line_label(ui, text, 13, color);
}

}  // namespace fotarium::app::ui
