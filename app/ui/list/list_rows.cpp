#include "app/ui/list/list_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "app/state/app_state.h"
#include "app/state/thumbnails.h"
#include "core/scan/kinds.h"
#include "core/text/dates.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

using kit::FontFamily;

constexpr Icon icon_star_filled = 8;
constexpr Icon icon_flag = 9;
constexpr Icon icon_cross = 10;
constexpr Icon icon_photo = 26;
constexpr Icon icon_video = 27;
constexpr float thumb_side = 28;
constexpr Color white = kit::rgb(255, 255, 255);
constexpr Color white_soft = kit::rgba(220, 220, 220, 220);
constexpr Color mark_purple = kit::rgb(142, 68, 207);
constexpr Color needs_place_orange = kit::rgb(240, 138, 0);

// Where the press that may become a drag went down, and whether the drag began.
struct RowPress {
  kit::Id row = 0;
  Vec2 at;
  bool dragging = false;
};

// The last primary click of the list: a second one on the same row soon after is a double click.
struct LastClick {
  kit::Id row = 0;
  double time = -1;
  Vec2 at;
};
constexpr double double_click_seconds = 0.4;
constexpr float double_click_distance = 6;
constexpr float drag_threshold = 4;

bool held_shift() { return ImGui::GetCurrentContext() && ImGui::GetIO().KeyShift; }
bool held_command() { return ImGui::GetCurrentContext() && (ImGui::GetIO().KeyCtrl || ImGui::GetIO().KeySuper); }

// A one-line text vertically centred on `cy`, cut with "…" beyond `max_width` (0: no limit).
void row_text(const kit::Painter& p, float size, float x, float cy, Color color, std::string_view text,
              float max_width = 0) {
  if (text.empty()) return;
  if (max_width > 0) {
    const kit::text::TextLayout& shown = p.fonts().elided(FontFamily::text, size, text, max_width);
    p.text_layout(shown, Vec2(x, std::round(cy - shown.size().y / 2)), color);
  } else {
    paint_label(p, FontFamily::text, size, x, cy, color, text);
  }
}

void paint_upload_mark(const kit::Painter& p, Vec2 centre, int kind, Color ring) {
  // 1 uploaded, 2 probably, 3 needs a place.
  Color fill = kind == 3 ? needs_place_orange : kind == 2 ? kit::rgb(142, 142, 147) : kit::rgb(40, 167, 69);
  p.circle_filled(centre, 7, fill);
  p.circle_stroke(centre, 7, 1, ring);
  paint_icon(p, kit::centered_rect(centre, Vec2(9, 9)), 36, white);
}

}  // namespace

ListPalette list_palette(bool dark) {
  ListPalette c;
  c.dark = dark;
  c.header_fill = dark ? kit::rgb(38, 38, 40) : kit::rgb(255, 255, 255);
  c.divider = dark ? kit::rgb(58, 58, 60) : kit::rgb(226, 226, 228);
  c.header_hover = dark ? kit::rgb(62, 62, 64) : kit::rgb(230, 230, 233);
  c.row_hover = dark ? kit::rgb(52, 52, 54) : kit::rgb(240, 240, 242);
  c.placeholder_fill = dark ? kit::rgb(48, 48, 50) : kit::rgb(238, 238, 240);
  c.text = dark ? kit::rgb(242, 242, 242) : kit::rgb(29, 29, 31);
  c.secondary_text = dark ? kit::rgb(170, 170, 175) : kit::rgb(107, 107, 112);
  c.faint_text = dark ? kit::rgb(124, 124, 128) : kit::rgb(154, 154, 159);
  c.accent = kit::rgb(10, 100, 216);
  c.green = dark ? kit::rgb(50, 215, 75) : kit::rgb(40, 167, 69);
  c.red = dark ? kit::rgb(255, 107, 94) : kit::rgb(215, 44, 32);
  c.amber = dark ? kit::rgb(255, 196, 46) : kit::rgb(242, 169, 0);
  return c;
}

std::pair<std::size_t, std::size_t> list_visible_rows(float top, float bottom, std::size_t count) {
  double first = std::max(0.0, std::floor(static_cast<double>(top) / list_row_height));
  double end = std::ceil(static_cast<double>(bottom) / list_row_height) + 1;
  std::size_t f = static_cast<std::size_t>(std::min(first, static_cast<double>(count)));
  std::size_t e = end <= 0 ? 0 : static_cast<std::size_t>(std::min(end, static_cast<double>(count)));
  return {f, std::max(f, e)};
}

std::pair<Vec2, Vec2> square_crop_uv(float width, float height) {
  if (!(width > 0 && height > 0)) return {Vec2(0, 0), Vec2(1, 1)};
  float a = width / height;
  if (a > 1) return {Vec2((1 - 1 / a) / 2, 0), Vec2((1 + 1 / a) / 2, 1)};
  return {Vec2(0, (1 - a) / 2), Vec2(1, (1 + a) / 2)};
}

std::string dimensions_text(const core::MediaFile& file) {
  if (!file.width || !file.height || *file.width == 0 || *file.height == 0) return {};
  return std::to_string(*file.width) + " \u00D7 " + std::to_string(*file.height);
}

std::string place_text(const core::MediaFile& file, const PlaceNames& names) {
  if (!file.gps) return {};
  double lat = file.gps->latitude, lon = file.gps->longitude;
  if (!std::isfinite(lat) || !std::isfinite(lon) || lat < -90 || lat > 90 || lon < -180 || lon > 180) return {};
  if (lat == 0 && lon == 0) return {};
  if (names) {
    if (std::optional<std::string> name = names(lat, lon)) return "Near " + *name;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.3f, %.3f", lat, lon);
  return text;
}

void list_rows(Ui& ui, Rect viewport, AppState& state, const ListRowsInput& input, RowActions& actions) {
  const std::size_t n = input.view ? input.view->positions.size() : 0;
  Rect content = ui.allocate(Vec2(ui.available_width(), list_row_height * static_cast<float>(n) + 8));
  const core::MediaProject* project = current_project(state);
  if (!project || n == 0) return;
  auto [first, end] = list_visible_rows(viewport.Min.y, viewport.Max.y, n);

  const ListPalette& c = input.palette;
  const ListWidths& w = input.widths;
  std::array<float, list_column_count> left{};
  left[0] = content.Min.x + list_first_inset;
  for (std::size_t k = 1; k < list_column_count; ++k) left[k] = left[k - 1] + w[k - 1];

  kit::Context& ctx = ui.ctx();
  const kit::PointerState& pointer = ctx.interaction().pointer();
  kit::Id list_id = ui.make_id("list-rows-memory");
  RowPress& press = ctx.memory().kept<RowPress>(kit::id_combine(list_id, "press"));
  LastClick& last = ctx.memory().kept<LastClick>(kit::id_combine(list_id, "click"));
  kit::Painter p = ui.painter();

  for (std::size_t i = first; i < end; ++i) {
    std::uint64_t position = input.view->positions[i];
    if (position >= project->files.size()) continue;
    const core::MediaFile& f = project->files[position];
    float top = content.Min.y + list_row_height * static_cast<float>(i);
    Rect row(content.Min.x, top, content.Max.x, top + list_row_height);
    float cy = row.GetCenter().y;
    bool selected = state.selection.contains(f.id);
    kit::Id id = kit::id_combine(ui.make_id("row"), f.id);
    Response r = ui.sense(id, row, kit::Sense{true, false, selected, false});

    Rect back(row.Min.x + 6, row.Min.y + 1, row.Max.x - 6, row.Max.y - 1);
    if (selected) p.rect_filled(back, 6, c.accent);
    else if (r.hovered) p.rect_filled(back, 6, c.row_hover);
    else if (i % 2 == 1) p.rect_filled(back, 6, c.dark ? kit::rgba(6, 6, 6, 6) : kit::rgba(0, 0, 0, 6));
    Color text = selected ? white : c.text;
    Color secondary = selected ? white_soft : c.secondary_text;

    // Name column.
    Rect square(left[0] + 6, cy - thumb_side / 2, left[0] + 6 + thumb_side, cy + thumb_side / 2);
    std::optional<ThumbnailTexture> texture = request_thumbnail(state.thumbnails, f, thumb_side * input.density);
    if (texture && texture->texture) {
      auto [uv0, uv1] = square_crop_uv(texture->width, texture->height);
      p.draw_list()->AddImageRounded(reinterpret_cast<ImTextureID>(texture->texture->id()), square.Min, square.Max,
                                     uv0, uv1, kit::paint_color(white), 4);
    } else {
      p.rect_filled(square, 4, c.placeholder_fill);
      paint_icon(p, Rect(square.Min.x + 7, square.Min.y + 7, square.Max.x - 7, square.Max.y - 7),
                 f.kind == core::MediaKind::Video ? icon_video : icon_photo, c.faint_text);
    }
    float x = square.Max.x + 10;
    if (f.marked) {
      p.circle_filled(Vec2(x + 5, cy), 5, selected ? white : mark_purple);
      x += 16;
    }
    if (f.favorite) {
      paint_icon(p, Rect(x, cy - 6, x + 12, cy + 6), icon_star_filled, selected ? white : c.amber);
      x += 18;
    }
    float name_room = w[0] - (x - left[0]) - 8;
    row_text(p, 13.5f, x, cy, text, input.relative_paths ? f.relative_path : f.name, std::max(name_room, 1.0f));

    // Date.
    double when = f.captured ? *f.captured : core::utc_to_local_ms(f.modified);
    row_text(p, 13, left[1] + 8, cy, secondary, core::format_date_time(when));
    // Size, right-aligned.
    std::string size = core::format_size(static_cast<std::int64_t>(f.size));
    float size_w = label_width(ui, FontFamily::text, 13, size);
    row_text(p, 13, left[2] + w[2] - 10 - size_w, cy, secondary, size);
    if (w[3] > 0) row_text(p, 13, left[3] + 8, cy, secondary, core::file_format_label(f.extension));
    if (w[4] > 0) {
      float rx = left[4] + 8;
      if (f.flag) {
        bool pick = *f.flag == core::Flag::Pick;
        paint_icon(p, Rect(rx, cy - 6, rx + 12, cy + 6), pick ? icon_flag : icon_cross,
                   selected ? white : pick ? c.green : c.red);
        rx += 18;
      }
      if (f.rating && *f.rating > 0) {
        std::string stars;
        for (std::uint8_t s = 0; s < *f.rating && s < 5; ++s) stars += "\u2605";
        row_text(p, 12, rx, cy, selected ? white : c.amber, stars);
      }
    }
    if (w[5] > 0) row_text(p, 13, left[5] + 8, cy, secondary, dimensions_text(f));
    if (w[6] > 0 && input.uploads) {
      if (std::optional<UploadMark> mark = input.uploads(f.path)) {
        int kind = mark->needs_place ? 3 : mark->probable ? 2 : 1;
        paint_upload_mark(p, Vec2(left[6] + 18, cy), kind, selected ? white : c.header_fill);
        std::string_view label = kind == 3 ? "Needs a place" : kind == 2 ? "Probably uploaded" : "Uploaded";
        Color color = selected ? white : kind == 3 ? needs_place_orange : secondary;
        row_text(p, 13, left[6] + 34, cy, color, label);
      }
    }
    if (w[7] > 0) {
      row_text(p, 13, left[7] + 8, cy, secondary, place_text(f, input.place_names), std::max(w[7] - 16, 1.0f));
    }

    // What the row was used for.
    if (r.clicked && !r.keyboard_activated) {
      bool twice = last.row == id && ctx.time() - last.time <= double_click_seconds &&
                   std::fabs(pointer.pos.x - last.at.x) <= double_click_distance &&
                   std::fabs(pointer.pos.y - last.at.y) <= double_click_distance;
      if (twice) {
        actions.open = f.id;
        last = {};
      } else {
        actions.click = RowClick{f.id, held_command(), held_shift()};
        last = {id, ctx.time(), pointer.pos};
      }
    } else if (r.clicked) {
      actions.click = RowClick{f.id, held_command(), held_shift()};
    }
    if (r.secondary_clicked) actions.context_click = f.id;
    if (selected && r.dragged) {
      if (pointer.went_down[0] || press.row != id) press = {id, pointer.pos, false};
      Vec2 moved(pointer.pos.x - press.at.x, pointer.pos.y - press.at.y);
      if (!press.dragging && moved.x * moved.x + moved.y * moved.y >= drag_threshold * drag_threshold) {
        press.dragging = true;
        actions.drag_start = f.id;
      }
    } else if (press.row == id && !pointer.down[0]) {
      press = {};
    }
    actions.responses.emplace_back(r, f.id);
  }
}

}  // namespace fotarium::app::ui
