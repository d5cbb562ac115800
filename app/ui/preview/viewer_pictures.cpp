// The viewer's pictures from the thumbnail cache at its largest size, drawn at the viewer's
// zoom, with the bar and the flash painted here.
#include <algorithm>
#include <cmath>

#include "app/state/app_state.h"
#include "app/ui/preview/viewer_frame.h"
#include "app/ui/preview/viewer_state.h"
#include "app/ui/viewer/zoom.h"
#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

namespace {

constexpr float bar_height = 48, item_height = 36, group_gap = 8;
constexpr kit::Color bar_fill = kit::rgba(33, 33, 35, 236), bar_line = kit::rgba(22, 22, 22, 22),
                     group_fill = kit::rgba(16, 16, 16, 16), group_line = kit::rgba(10, 10, 10, 10),
                     hover_fill = kit::rgba(34, 34, 34, 34), pressed_fill = kit::rgba(50, 50, 50, 50),
                     active_fill = kit::rgba(14, 36, 60, 60), active_text = kit::rgba(140, 196, 255, 255),
                     text_color = kit::rgba(242, 242, 242, 255), secondary = kit::rgba(180, 180, 184, 255),
                     disabled = kit::rgba(70, 70, 70, 70), star_color = kit::rgba(255, 196, 46, 255);

float item_width(const kit::FontSet& fonts, const ViewerBarItem& item) {
  switch (item.kind) {
    case ViewerBarItem::Kind::icon_button: return 36;
    case ViewerBarItem::Kind::text:
      return item.label.empty() ? 0 : kit::text_size(fonts, kit::FontFamily::text, 13, item.label).x + 12;
    case ViewerBarItem::Kind::stars: return 5 * 20 + 8;
    case ViewerBarItem::Kind::mark:
      return kit::text_size(fonts, kit::FontFamily::semibold, 13, item.label).x + 40;
    case ViewerBarItem::Kind::labelled: {
      const bool icon = item.icon_coloring != 2 && item.icon != no_icon;
      const float text = item.label.empty() ? 0 : kit::text_size(fonts, kit::FontFamily::semibold, 13, item.label).x;
      if (text == 0) return 36;
      return text + (icon ? 24 : 0) + 20;
    }
  }
  return 0;
}

class ThumbnailPictures final : public ViewerPictures {
 public:
  std::optional<ViewerPicture> lookup(const core::MediaFile& file) override {
    (void)file;
    return std::nullopt;
  }

  StageShown show_photo(Ui& ui, AppState& state, ViewerState& viewer, const StageCall& call) override {
    StageShown shown;
    const kit::Painter p = ui.painter();
    p.rect_filled(call.area, 0, kit::rgba(14, 14, 16, 255));
    std::optional<ThumbnailTexture> thumb = request_thumbnail(state.thumbnails, call.file, 1280);
    if (!thumb || !thumb->texture || thumb->width <= 0 || thumb->height <= 0) return shown;
    const float density = ui.ctx().pixels_per_point();
    shown.texture = thumb->texture;
    shown.size = Vec2(thumb->width, thumb->height);
    shown.loaded = 1;
    shown.fit_scale = view_fit_scale(call.area.GetSize(), thumb->width, thumb->height, density);
    const Rect r = view_photo_rect(viewer.zoom, call.area, thumb->width, thumb->height, density);
    p.push_clip(call.area);
    p.draw_list()->AddImage(reinterpret_cast<ImTextureID>(thumb->texture->id()), r.Min, r.Max, Vec2(0, 0), Vec2(1, 1),
                            kit::paint_color(kit::rgba(255, 255, 255, 255)));
    p.pop_clip();
    return shown;
  }

  void request(const std::vector<ViewerRequest>& wanted, std::uint32_t screen_size) override {
    (void)wanted, (void)screen_size;
  }
  std::uint32_t max_texture_side() override { return 8192; }

  std::vector<ViewerBarResponse> bar(Ui& ui, const Rect& viewer, const std::vector<ViewerBarGroup>& groups) override {
    const kit::Painter p = ui.painter();
    const kit::FontSet& fonts = ui.fonts();
    std::vector<float> group_widths;
    float total = 12;
    for (const ViewerBarGroup& group : groups) {
      float w = 8;
      for (const ViewerBarItem& item : group) w += item_width(fonts, item);
      group_widths.push_back(w);
      total += w + group_gap;
    }
    total += 12 - group_gap;
    const float bottom = viewer.Max.y - 14;
    const Rect bar(viewer.GetCenter().x - total / 2, bottom - bar_height, viewer.GetCenter().x + total / 2, bottom);
    p.shadow(bar, bar_height / 2, Vec2(0, 4), 16, kit::rgba(0, 0, 0, 120));
    p.rect_filled(bar, bar_height / 2, bar_fill);
    p.rect_stroke_inside(bar, bar_height / 2, 1, bar_line);

    std::vector<ViewerBarResponse> responses;
    float x = bar.Min.x + 12;
    const float cy = bar.GetCenter().y;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const Rect pill(x, cy - item_height / 2 - 2, x + group_widths[g], cy + item_height / 2 + 2);
      p.rect_filled(pill, pill.GetHeight() / 2, group_fill);
      p.rect_stroke_inside(pill, pill.GetHeight() / 2, 1, group_line);
      float ix = x + 4;
      for (const ViewerBarItem& item : groups[g]) {
        const float w = item_width(fonts, item);
        const Rect r(ix, cy - item_height / 2, ix + w, cy + item_height / 2);
        ix += w;
        responses.push_back(draw_item(ui, p, item, r, responses.size()));
      }
      x += group_widths[g] + group_gap;
    }
    return responses;
  }

  void paint_flash(Ui& ui, const Rect& picture, const std::optional<StageFlash>& flash) override {
    if (!flash) return;
    const double age = ui.ctx().time() - flash->at;
    if (age < 0 || age > 1.1) return;
    ui.ctx().repaint_after(0.016);
    const float a = age < 0.8 ? 1.f : static_cast<float>((1.1 - age) / 0.3);
    const kit::Painter p = ui.painter();
    const Vec2 c = picture.GetCenter();
    const Vec2 text = kit::text_size(p.fonts(), kit::FontFamily::semibold, 15, flash->text);
    const float w = std::max(text.x + 40, 120.f);
    p.push_clip(picture);
    p.rect_filled(Rect(c.x - w / 2, c.y - 48, c.x + w / 2, c.y + 48), 18, kit::faded(kit::rgba(0, 0, 0, 165), a));
    paint_icon(p, kit::centered_rect(Vec2(c.x, c.y - 14), Vec2(30, 30)), flash->icon, kit::faded(flash->color, a));
    p.text(kit::FontFamily::semibold, 15, Vec2(c.x - text.x / 2, c.y + 16), kit::faded(kit::rgba(255, 255, 255, 255), a),
           flash->text);
    p.pop_clip();
  }

 private:
  static ViewerBarResponse draw_item(Ui& ui, const kit::Painter& p, const ViewerBarItem& item, const Rect& r,
                                     std::size_t index) {
    ViewerBarResponse out;
    if (item.kind == ViewerBarItem::Kind::text) {
      if (!item.label.empty()) {
        const Vec2 s = kit::text_size(p.fonts(), kit::FontFamily::text, 13, item.label);
        p.text(kit::FontFamily::text, 13, Vec2(r.GetCenter().x - s.x / 2, r.GetCenter().y - s.y / 2), secondary,
               item.label);
      }
      return out;
    }
    const kit::Id id = ui.make_id(std::string("viewer-bar-") + std::to_string(index));
    if (item.kind == ViewerBarItem::Kind::stars) {
      for (std::uint8_t star = 1; star <= 5; ++star) {
        const Rect sr(r.Min.x + 4 + (star - 1) * 20, r.Min.y, r.Min.x + 4 + star * 20, r.Max.y);
        kit::Response s = ui.sense(kit::id_combine(id, star), sr, kit::Sense::click_only());
        const char* glyph = star <= item.rating ? "★" : "☆";
        const Vec2 gs = kit::text_size(p.fonts(), kit::FontFamily::symbols, 16, glyph);
        p.text(kit::FontFamily::symbols, 16, Vec2(sr.GetCenter().x - gs.x / 2, sr.GetCenter().y - gs.y / 2),
               star_color, glyph);
        if (s.clicked) out.rating = star;
        out.response |= s;
      }
      return out;
    }
    kit::Response resp = ui.sense(id, r, kit::Sense::click_and_focus());
    if (!item.enabled) {
      resp.clicked = false;
      resp.hovered = false;
    }
    out.response = resp;
    ui.ctx().tooltip(resp, item.tooltip);
    const bool active = item.active || (item.kind == ViewerBarItem::Kind::mark && item.marked);
    if (resp.pressed) p.rect_filled(r, r.GetHeight() / 2, pressed_fill);
    else if (active) p.rect_filled(r, r.GetHeight() / 2, active_fill);
    else if (resp.hovered) p.rect_filled(r, r.GetHeight() / 2, hover_fill);
    const kit::Color fg = !item.enabled ? disabled : active ? active_text : text_color;
    const bool has_icon = item.icon != no_icon && item.icon_coloring != 2;
    const kit::Color icon_color = item.icon_coloring == 1 && item.enabled ? item.color : fg;
    const std::string& label = item.label;
    const Vec2 ts = label.empty() ? Vec2(0, 0) : kit::text_size(p.fonts(), kit::FontFamily::semibold, 13, label);
    if (item.kind == ViewerBarItem::Kind::mark) {
      paint_icon(p, kit::centered_rect(Vec2(r.Min.x + 18, r.GetCenter().y), Vec2(18, 18)), 35,
                 item.marked ? kit::rgba(201, 155, 242, 255) : fg);
      p.text(kit::FontFamily::semibold, 13, Vec2(r.Min.x + 30, r.GetCenter().y - ts.y / 2), fg, label);
      return out;
    }
    float content = ts.x + (has_icon ? (label.empty() ? 18 : 24) : 0);
    float cx = r.GetCenter().x - content / 2;
    if (has_icon) {
      paint_icon(p, kit::centered_rect(Vec2(cx + 9, r.GetCenter().y), Vec2(18, 18)), item.icon, icon_color);
      cx += label.empty() ? 18 : 24;
    }
    if (!label.empty()) p.text(kit::FontFamily::semibold, 13, Vec2(cx, r.GetCenter().y - ts.y / 2), fg, label);
    return out;
  }
};

}  // namespace

std::unique_ptr<ViewerPictures> make_viewer_pictures(kit::Context& ctx) {
  (void)ctx;
  return std::make_unique<ThumbnailPictures>();
}

}  // namespace fotarium::app::ui
