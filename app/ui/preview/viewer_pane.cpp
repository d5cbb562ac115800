#include "app/ui/preview/viewer_pane.h"

#include <algorithm>
#include <cmath>

#include "app/state/app_state.h"
#include "app/ui/preview/photo_summary.h"
#include "app/ui/preview/viewer_bar.h"
#include "app/ui/preview/viewer_state.h"
#include "app/ui/preview_info/preview_info.h"
#include "app/ui/theme.h"
#include "app/ui/viewer/zoom.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/labels.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

constexpr kit::Color white = kit::rgba(255, 255, 255, 255);
constexpr float info_panel_width = 300;

void top_bar(Ui& ui, AppState& state, const ViewerState& viewer, const ViewerPaneInputs& in, ViewerPaneOutputs& out) {
  const Rect& r = in.viewer;
  const kit::Painter p = ui.painter();
  p.push_clip(Rect(r.Min.x, r.Min.y, std::max(r.Min.x, r.Max.x - 68), r.Min.y + 60));
  // Names are bytes; what cannot be read as text is shown as replacement marks.
  p.text(kit::FontFamily::semibold, 15, Vec2(r.Min.x + 20, r.Min.y + 10), white, core::decode_utf8_lossy(in.file.name));
  p.pop_clip();

  const std::string subtitle = viewer_subtitle(state, viewer, in.file, in.list);
  if (!subtitle.empty() && r.GetWidth() > 88) {
    const auto& layout = p.fonts().elided(kit::FontFamily::text, 12.5f, subtitle, r.GetWidth() - 88);
    p.text_layout(layout, Vec2(r.Min.x + 20, r.Min.y + 33), kit::rgba(170, 170, 170, 170));
  }

  const Vec2 c(r.Max.x - 30, r.Min.y + 30);
  kit::Response close = ui.sense(ui.make_id("viewer-close"), kit::centered_rect(c, Vec2(44, 44)),
                                 kit::Sense::click_and_focus());
  ui.ctx().tooltip(close, "Close (Esc or Space)");
  if (close.pressed) p.circle_filled(c, 18, kit::rgba(50, 50, 50, 50));
  else if (close.hovered) p.circle_filled(c, 18, kit::rgba(30, 30, 30, 30));
  paint_icon(p, kit::centered_rect(c, Vec2(16, 16)), 10, white);
  if (close.clicked) out.close = true;
}

// The bar's item at a flat index, with its group's items counted before it.
const ViewerBarItem* item_at(const std::vector<ViewerBarGroup>& groups, std::size_t index) {
  for (const ViewerBarGroup& group : groups) {
    if (index < group.size()) return &group[index];
    index -= group.size();
  }
  return nullptr;
}

void bottom_bar(kit::Context& ctx, Ui& ui, AppState& state, ViewerState& viewer, ViewerHost& host,
                ViewerPictures& pictures, const ViewerPaneInputs& in, ViewerPaneOutputs& out) {
  const core::MediaFile& file = in.file;
  ViewerBarFacts facts;
  facts.file = file;
  if (in.list.found) facts.position = in.list.position;
  facts.count = in.list.ids.size();
  facts.has_previous = in.previous.has_value();
  facts.has_next = in.next.has_value();
  facts.playable = viewer_file_playable(host, file);
  facts.info_shown = preview_info_counts_shown(state);
  facts.width = in.viewer.GetWidth();
  const BarZoom zoom = viewer_bar_zoom(viewer.zoom.fitted, viewer.zoom.factor, viewer.fit_scale);
  facts.fitted = zoom.fitted;
  facts.effective_zoom = zoom.effective;
  std::vector<ViewerBarGroup> groups = viewer_bar_groups(facts);
  // A wide viewer that still cannot hold the labelled bar shows the narrow one rather than
  // cutting the bar's ends off.
  if (facts.width >= viewer_bar_wide && pictures.bar_width(ui, groups) > facts.width - 24) {
    facts.width = viewer_bar_wide - 1;
    groups = viewer_bar_groups(facts);
  }

  const std::vector<ViewerBarResponse> responses = pictures.bar(ui, in.viewer, groups);
  const kit::Id send_menu = ui.make_id("viewer-send-size-menu");
  const kit::Id more_menu = ui.make_id("viewer-more-menu");
  for (std::size_t i = 0; i < responses.size(); ++i) {
    const ViewerBarItem* item = item_at(groups, i);
    if (item == nullptr) break;
    const ViewerBarResponse& r = responses[i];
    if (item->action == ViewerBarAction::send_size_menu || item->action == ViewerBarAction::more_menu) {
      const kit::Id menu = item->action == ViewerBarAction::send_size_menu ? send_menu : more_menu;
      ctx.toggle_popup_on(menu, r.response);
      if (item->action == ViewerBarAction::send_size_menu) {
        ctx.popup(menu, r.response.rect, 220, [&](Ui& m) { host.send_size_menu(m, state, file); });
      } else {
        ctx.popup(menu, r.response.rect, 290, [&](Ui& m) { host.viewer_context_menu(m, state, file); });
      }
      continue;
    }
    if (item->kind == ViewerBarItem::Kind::stars) {
      if (r.rating) viewer_bar_act(state, viewer, host, file, item->action, *r.rating, ctx.time(),
                                   ctx.pixels_per_point(), out);
      continue;
    }
    if (r.response.clicked && item->enabled) {
      viewer_bar_act(state, viewer, host, file, item->action, 0, ctx.time(), ctx.pixels_per_point(), out);
    }
  }
}

void info_panel(kit::Context& ctx, AppState& state, ViewerHost& host, const ViewerPaneInputs& in, float w) {
  // The panel wears the dark look whatever the window's.
  const bool window_dark = ctx.dark();
  ctx.use_dark(true);
  const Rect& c = in.central;
  const float x0 = c.Max.x - w, y0 = c.Min.y, y1 = c.Max.y;
  const Rect panel(x0, y0, std::min(x0 + info_panel_width, c.Max.x), y1);
  ctx.area("preview-info", kit::Layer::middle, panel, [&](Ui& ui) {
    ctx.interaction().block(panel, kit::Layer::middle);
    const kit::Painter p = ui.painter();
    p.rect_filled(Rect(x0, y0, x0 + info_panel_width, y1), 0, kit::rgba(26, 26, 28, 255));
    p.line(Vec2(x0 + 0.5f, y0), Vec2(x0 + 0.5f, y1), 1, kit::rgba(28, 28, 28, 28));
    const auto& title = p.fonts().layout(kit::FontFamily::semibold, 15, "Info");
    p.text_layout(title, Vec2(x0 + 18, y0 + 28 - title.size().y / 2), kit::rgba(242, 242, 242, 255));
    p.line(Vec2(x0, y0 + 56.5f), Vec2(x0 + info_panel_width, y0 + 56.5f), 1, kit::rgba(20, 20, 20, 20));
  });
  const Rect hide(x0 + 204, y0 + 6, x0 + 290, y0 + 50);
  ctx.area("preview-info-hide", kit::Layer::middle, hide, [&](Ui& ui) {
    ui.layout() = kit::Layout(hide, kit::Direction::left_to_right, ui.layout().spacing());
    ui.layout().set_min_cross(hide.GetHeight());
    if (viewer_info_hide_button(ui) && preview_info_counts_shown(state)) set_preview_info_shown(state, false);
  });
  const Rect body(x0, y0 + 56, std::min(x0 + info_panel_width, c.Max.x), y1);
  ctx.area("preview-info-body", kit::Layer::middle, body, [&](Ui& ui) {
    ui.scroll_area("preview-info-scroll", body.GetHeight(), [&](Ui& content, Rect) {
      const Rect b = content.layout().bounds();
      content.layout() = kit::Layout(Rect(b.Min.x + 16, b.Min.y + 12, x0 + info_panel_width - 16, b.Max.y),
                                     kit::Direction::top_down, content.layout().spacing());
      std::optional<FileDetails> details;
      if (const FileDetails* found = metadata_for_file(state.metadata, in.file.path, in.file.kind)) details = *found;
      host.viewer_info_body(content, state, theme_colors(true), in.file, details);
      content.add_space(20);
    });
  });
  ctx.use_dark(window_dark);
}

}  // namespace

Rect viewer_picture_area(const Rect& r) { return Rect(r.Min.x, r.Min.y + 60, r.Max.x, r.Max.y - 76); }

std::string viewer_subtitle(AppState& state, const ViewerState& viewer, const core::MediaFile& file,
                            const ViewerFileList& list) {
  std::vector<std::string> parts;
  if (list.found) parts.push_back(viewer_position_text(list.position, list.ids.size()));
  if (std::string summary = photo_summary_line(state, file); !summary.empty()) parts.push_back(std::move(summary));
  if (file.kind == core::MediaKind::Image && viewer.loaded == viewer_loaded_nothing) parts.push_back("Loading…");
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += "   ";
    text += part;
  }
  return text;
}

void viewer_bar_act(AppState& state, ViewerState& viewer, ViewerHost& host, const core::MediaFile& file,
                    ViewerBarAction action, std::uint8_t rating, double now, float density, ViewerPaneOutputs& out) {
  switch (action) {
    case ViewerBarAction::none: break;
    case ViewerBarAction::previous: out.step = -1; break;
    case ViewerBarAction::next: out.step = 1; break;
    case ViewerBarAction::pick:
      viewer_set_flag_or_rating(state, viewer, file, false, file.flag == core::Flag::Pick ? 2 : 0, now);
      break;
    case ViewerBarAction::reject:
      viewer_set_flag_or_rating(state, viewer, file, false, file.flag == core::Flag::Reject ? 2 : 1, now);
      break;
    case ViewerBarAction::rating: viewer_set_flag_or_rating(state, viewer, file, true, rating, now); break;
    case ViewerBarAction::mark: viewer_toggle_mark(state, viewer, file, now); break;
    case ViewerBarAction::fit: viewer_zoom_command(viewer, ViewerZoomCommand::fit, density); break;
    case ViewerBarAction::actual_size: viewer_zoom_command(viewer, ViewerZoomCommand::actual_size, density); break;
    case ViewerBarAction::send_size_menu:
    case ViewerBarAction::more_menu: break;  // popups of the bar
    case ViewerBarAction::edit_video: host.open_videos_in_editor(state, {file.id}); break;
    case ViewerBarAction::open_default:
      if (opens_with_default_app(file)) host.open_with_default_app(file.path);
      break;
    case ViewerBarAction::watermark:
      close_viewer_pane(state, host);
      host.open_watermark(state, {file.id});
      break;
    case ViewerBarAction::recycle: viewer_recycle_current(state, host, file); break;
    case ViewerBarAction::info: set_preview_info_shown(state, !preview_info_counts_shown(state)); break;
    case ViewerBarAction::show_in_file_manager: host.show_in_file_manager(file.path); break;
  }
}

bool viewer_info_hide_button(Ui& ui) {
  kit::Response r = action_button(ui, no_icon, "Hide", ButtonLook::quiet, true);
  ui.ctx().tooltip(r, "Hide the info panel (I)");
  return r.clicked;
}

void viewer_info_explorer_row(Ui& ui, ViewerHost& host, const core::MediaFile& file) {
  ui.child(kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
    // The label is longer than the one the row was laid out for: the space gives way so the
    // button stays inside the panel.
    constexpr std::string_view label = "Show in File Manager";
    float width = measure_button_label(row.fonts(), 2, label, ButtonLook::secondary);
    row.add_space(std::clamp(row.available_width() - width, 0.0f, 96.0f));
    kit::Response r = action_button(row, 2, label, ButtonLook::secondary, true);
    if (r.clicked) host.show_in_file_manager(file.path);
  });
}

void photo_viewer_pane(kit::Context& ctx, AppState& state, ViewerState& viewer, ViewerHost& host,
                       ViewerPictures& pictures, const ViewerPaneInputs& in, ViewerPaneOutputs& out) {
  const Rect picture = viewer_picture_area(in.viewer);
  ctx.area("photo-viewer", kit::Layer::middle, in.central, [&](Ui& ui) {
    ctx.interaction().block(in.central, kit::Layer::middle);
    ui.painter().rect_filled(in.viewer, 0, kit::rgba(14, 14, 16, 255));
    int step = 0;
    ViewerDisplayInputs display{in.viewer, picture, &in.file, in.previous, in.next, &in.list, in.copy_requested};
    viewer_picture_display(ui, state, viewer, host, pictures, display, step);
    if (step != 0) out.step = step;
    top_bar(ui, state, viewer, in, out);
    bottom_bar(ctx, ui, state, viewer, host, pictures, in, out);
    pictures.paint_flash(ui, picture, viewer.flash);
  });
  const float w = in.central.Max.x - in.viewer.Max.x;
  if (w >= 0.5f) info_panel(ctx, state, host, in, w);
}

}  // namespace fotarium::app::ui
