#include "app/ui/frame/central_panel.h"

#include <atomic>

#include "app/state/app_state.h"
#include "app/ui/kit/panels.h"
#include "app/ui/status/status_bar.h"

namespace fotarium::app::ui {

namespace {

// -1 stands for none.
std::atomic<std::int64_t> cull_keyboard{-1};

kit::PanelStyle strip(Color fill, Color line, Vec2 margin) { return kit::PanelStyle{fill, line, margin}; }

}  // namespace

PendingUploadSlot& pending_upload_selection() {
  static PendingUploadSlot slot;
  return slot;
}

std::optional<PendingUploadSelection> pending_upload_copy() {
  PendingUploadSlot& slot = pending_upload_selection();
  std::lock_guard lock(slot.mutex);
  return slot.selection;
}

void set_cull_keyboard_frame(std::optional<std::uint64_t> frame) {
  cull_keyboard.store(frame ? static_cast<std::int64_t>(*frame) : -1);
}

std::optional<std::uint64_t> cull_keyboard_frame() {
  std::int64_t frame = cull_keyboard.load();
  if (frame < 0) return std::nullopt;
  return static_cast<std::uint64_t>(frame);
}

bool cull_keyboard_active(std::uint64_t current_frame) {
  std::optional<std::uint64_t> frame = cull_keyboard_frame();
  return frame && current_frame >= *frame && current_frame - *frame <= 2;
}

LibraryContent choose_library_content(const AppState& state) {
  if (current_project(state) == nullptr) return LibraryContent::empty_state;
  switch (view_mode(state)) {
    case ViewMode::Cull: return LibraryContent::cull_stage;
    case ViewMode::List: return LibraryContent::list;
    case ViewMode::Grid: break;
  }
  return LibraryContent::grid;
}

void central_panel(kit::Context& ctx, const Rect& area, AppState& state, LibraryPanels& panels, Color background,
                   Color bar, Color separator, Color accent_soft) {
  kit::PanelHost host(ctx, area);
  host.edge_panel("central-status", kit::Edge::bottom, 20, strip(bar, separator, Vec2(16, 2)),
                  [&](Ui& ui) { status_bar(ui, state); });
  const core::MediaProject* project = current_project(state);
  if (project != nullptr && project->temporary) {
    host.edge_panel("central-viewer-banner", kit::Edge::top, 20, strip(accent_soft, separator, Vec2(16, 6)),
                    [&](Ui& ui) { viewer_banner(ui, state, panels); });
  }
  if (pending_upload_copy()) {
    host.edge_panel("central-upload-selection", kit::Edge::top, 20, strip(bar, separator, Vec2(16, 6)),
                    [&](Ui& ui) { upload_selection_bar(ui, state, panels); });
  }
  host.edge_panel("central-toolbar", kit::Edge::top, 20, strip(bar, separator, Vec2(16, 10)),
                  [&](Ui& ui) { panels.toolbar_row(ui); });
  host.central_panel("central-content", strip(background, Color{}, Vec2(0, 0)),
                     [&](Ui& ui) { library_content(ui, state, panels, separator); });
  // The panel's top edge, drawn last so that no strip's fill covers it.
  ctx.area("central-top-line", kit::Layer::background, Rect(area.Min, Vec2(area.Max.x, area.Min.y + 1)),
           [&](Ui& ui) { ui.painter().rect_filled(ui.layout().bounds(), 0, separator); }, false);
}

void viewer_banner_title(Ui& ui, const std::string& name, const std::optional<std::string>& warning, Color text,
                         Color text_dim) {
  strong_line_label(ui, "Viewing “" + name + "”", 14, text);
  line_label(ui, warning.value_or("Not a project: flags and stars are kept on this PC, not in the folder."), 12.5f,
             text_dim);
}

void viewer_banner(Ui& ui, AppState& state, LibraryPanels& panels) {
  const ThemeColors& colors = theme_colors(ui);
  const core::MediaProject* project = current_project(state);
  if (project == nullptr || !project->temporary) return;
  const std::string id = project->id, name = project->name;
  std::optional<std::string> warning;
  if (!project->warnings.empty()) warning = project->warnings.front();
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    row.child(kit::Direction::top_down, Vec2(0, 0), [&](Ui& column) {
      column.layout().spacing(Vec2(column.layout().spacing().x, 2));
      viewer_banner_title(column, name, warning, colors.text, colors.text_dim);
    });
    // The buttons take the rest of the row, from its right edge.
    row.child(kit::Direction::right_to_left, Vec2(row.available_width(), 0),
              [&](Ui& right) { panels.viewer_banner_buttons(right, id); },
              [](kit::Layout& l) { l.cross(kit::Align::center); });
  });
}

void upload_selection_bar(Ui& ui, AppState& state, LibraryPanels& panels) {
  (void)state;
  std::optional<PendingUploadSelection> selection = pending_upload_copy();
  if (!selection) return;
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), ui.style().interact_size.y),
           [&](Ui& row) { panels.upload_selection_bar(row, selection->kind, selection->first, selection->second); },
           [&](kit::Layout& l) { l.cross(kit::Align::center, ui.style().interact_size.y); });
}

void library_content(Ui& ui, AppState& state, LibraryPanels& panels, Color separator) {
  const Rect area = ui.layout().bounds();
  kit::Painter p = ui.painter();
  p.rect_filled(Rect(area.Min.x, area.Min.y, area.Max.x, area.Min.y + 1), 0, separator);
  p.rect_filled(Rect(area.Min.x, area.Max.y - 1, area.Max.x, area.Max.y), 0, separator);
  LibraryContent content = choose_library_content(state);
  panels.library_content(ui, content);
  if (content != LibraryContent::cull_stage) return;
  kit::Context& ctx = ui.ctx();
  bool keyboard_free = !ctx.interaction().any_focus() && !sheet_open(state.sheet) && !state.viewer_file &&
                       view_mode(state) == ViewMode::Cull;
  set_cull_keyboard_frame(keyboard_free ? std::optional<std::uint64_t>(ctx.frame_number()) : std::nullopt);
}

}  // namespace fotarium::app::ui
