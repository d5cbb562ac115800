#include "app/ui/inspector/inspector_panel.h"

#include <algorithm>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/ui/folders/folder_menus.h"
#include "app/ui/inspector/inspector_actions.h"
#include "app/ui/inspector/inspector_summary.h"
#include "app/ui/widgets/chips.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_information = 44, icon_play = 27;
constexpr float margin_side = 18, margin_top = 16, margin_bottom = 20;

void divider(Ui& ui, const ThemeColors& c) {
  Rect strip = ui.allocate(Vec2(ui.available_width(), 1));
  float y = strip.GetCenter().y;
  ui.painter().line(Vec2(strip.Min.x, y), Vec2(strip.Max.x, y), 1, c.separator);
}

void centered_text(const kit::Painter& p, kit::FontFamily family, float size, Vec2 centre, Color color,
                   std::string_view text) {
  if (text.empty()) return;
  const auto& layout = p.fonts().layout(family, size, text);
  Vec2 s = layout.size();
  p.text_layout(layout, Vec2(centre.x - s.x / 2, centre.y - s.y / 2), color);
}

// A label centred in the column's width.
void centered_label(Ui& ui, kit::FontFamily family, std::string_view text, float size, Color color) {
  float wrap = std::max(1.0f, ui.available_width());
  Vec2 ts = kit::text_size(ui.fonts(), family, size, text, wrap);
  Rect line = ui.allocate(Vec2(wrap, ts.y));
  ui.painter().text(family, size, Vec2(line.GetCenter().x - std::min(ts.x, wrap) / 2, line.Min.y), color, text, wrap);
}

}  // namespace

void library_inspector_panel(Ui& ui, AppState& state, float width, InspectorHost& host) {
  (void)width;  // the panel's region is already `width` wide; the content fills it
  const ThemeColors& c = theme_colors(ui);
  SharedFiles files = selected_files_cached(state);
  float height = ui.layout().available_height();
  ui.scroll_area("inspector-scroll", height, [&](Ui& area, Rect) {
    area.add_space(margin_top - area.layout().spacing().y);
    area.child(kit::Direction::left_to_right, Vec2(area.available_width(), 0), [&](Ui& band) {
      band.add_space(margin_side - band.layout().spacing().x);
      band.child(kit::Direction::top_down, Vec2(std::max(1.0f, band.available_width() - margin_side), 0),
                 [&](Ui& body) { inspector_body(body, state, files, c, host); });
    });
    area.add_space(margin_bottom);
  });
}

void inspector_body(Ui& ui, AppState& state, const SharedFiles& files, const ThemeColors& c, InspectorHost& host) {
  ui.layout().spacing(Vec2(ui.layout().spacing().x, 8));
  InspectorContent shown = inspector_content(state, files);
  switch (shown.shown) {
    case InspectorContent::Case::no_project:
      text_label(ui, "Add a project to see its photos and videos here.", 13, c.text_dim);
      return;
    case InspectorContent::Case::nothing:
      ui.add_space(40);
      inspector_no_selection(ui, c, shown.title);
      return;
    case InspectorContent::Case::one: {
      const core::MediaFile& file = *shown.preview;
      inspector_preview(ui, state, c, file);
      ui.add_space(6);
      ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0),
               [&](Ui& row) { inspector_name_row(row, file, c, state, shown.ids); },
               [&](kit::Layout& layout) { layout.cross(kit::Align::center, ui.style().interact_size.y); });
      if (shown.flag_rows) inspector_flag_rows(ui, state, c, shown.ids, shown.flag, shown.has_rating, shown.rating);
      ui.add_space(4);
      inspector_actions(ui, state, shown.ids, host);
      ui.add_space(8);
      divider(ui, c);
      ui.add_space(6);
      privacy::inspector_info(ui, state, c, file, host);
      return;
    }
    case InspectorContent::Case::several:
      inspector_preview(ui, state, c, *shown.preview);
      ui.add_space(4);
      strong_label(ui, shown.title, 14.5f, c.text);
      text_label(ui, shown.size_line, 13, c.text_dim);
      if (shown.flag_rows) inspector_flag_rows(ui, state, c, shown.ids, shown.flag, shown.has_rating, shown.rating);
      ui.add_space(4);
      inspector_actions(ui, state, shown.ids, host);
      ui.add_space(8);
      virtual_folder_membership(state, ui, shown.ids, shown.summary->membership);
      return;
  }
}

void inspector_no_selection(Ui& ui, const ThemeColors& c, std::string_view line) {
  ui.child(kit::Direction::top_down, Vec2(ui.available_width(), 0), [&](Ui& column) {
    Rect top = column.layout().bounds();
    Vec2 icon_centre(top.GetCenter().x, top.Min.y + 18);
    paint_icon(column.painter(), kit::centered_rect(icon_centre, Vec2(30, 30)), icon_information, c.text_faint);
    column.add_space(44);
    centered_label(column, kit::FontFamily::semibold, "No Selection", 15, c.text);
    centered_label(column, kit::FontFamily::text, line, 13, c.text_dim);
    column.add_space(6);
    centered_label(column, kit::FontFamily::text, "Click or tap a file to see its details.", 12.5f, c.text_faint);
  });
}

void inspector_preview(Ui& ui, AppState& state, const ThemeColors& c, const core::MediaFile& file) {
  float width = ui.available_width();
  Response r = ui.allocate_and_sense(Vec2(width, inspector_preview_height(width)), kit::Sense::click_and_focus(), 0,
                                     true);
  kit::Painter p = ui.painter();
  p.rect_filled(r.rect, 10, c.hover);
  p.rect_stroke_inside(r.rect, 10, 1, c.separator);
  Rect picture(r.rect.Min + Vec2(8, 8), r.rect.Max - Vec2(8, 8));
  float wanted = std::max(picture.GetWidth(), picture.GetHeight()) * ui.ctx().pixels_per_point();
  std::optional<ThumbnailTexture> texture = request_thumbnail(state.thumbnails, file, wanted);
  if (texture && texture->texture) {
    Rect shown = picture;
    if (texture->width > 0 && texture->height > 0) {
      float s = std::min(picture.GetWidth() / texture->width, picture.GetHeight() / texture->height);
      shown = kit::centered_rect(picture.GetCenter(), Vec2(texture->width * s, texture->height * s));
    }
    p.draw_list()->AddImageRounded(reinterpret_cast<ImTextureID>(texture->texture->id()), shown.Min, shown.Max,
                                   Vec2(0, 0), Vec2(1, 1), kit::paint_color(kit::rgb(255, 255, 255)), 6);
  } else {
    centered_text(p, kit::FontFamily::semibold, 14, picture.GetCenter(), c.text_faint,
                  preview_extension_text(file.extension));
  }
  if (file.kind == core::MediaKind::Video) {
    paint_icon(p, kit::centered_rect(r.rect.GetCenter(), Vec2(34, 34)), icon_play, kit::rgba(220, 220, 220, 220));
  }
  ui.ctx().tooltip(r, preview_hover_text(file.kind));
  draw_focus_ring(ui, r, r.rect, 10);
  if (r.clicked) open_in_viewer(state, file.id);
}

void inspector_name_row(Ui& ui, const core::MediaFile& file, const ThemeColors& c, AppState& state,
                        std::span<const std::string> ids) {
  float width = std::max(1.0f, ui.available_width() - 44);
  // The cell keeps its width however short the name is, so the star stays at the row's end.
  Response cell = ui.allocate_and_sense(Vec2(width, 40), kit::Sense::hover(), 0, true);
  const kit::text::TextLayout& name = ui.fonts().elided(kit::FontFamily::semibold, 14.5f, file.name, width);
  ui.painter().text_layout(name, Vec2(cell.rect.Min.x, cell.rect.GetCenter().y - name.size().y / 2), c.text);
  if (name.elided) ui.ctx().tooltip(cell, file.name);
  Response star = favorite_button(ui, file.favorite, file.favorite ? "Remove from Favorites" : "Add to Favorites");
  if (star.clicked) toggle_favorite(state, std::vector<std::string>(ids.begin(), ids.end()));
}

}  // namespace fotarium::app::ui
