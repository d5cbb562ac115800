#include "app/ui/preview/viewer_frame.h"

#include "app/state/app_state.h"
#include "app/state/view_cache.h"
#include "app/ui/frame/root_frame.h"
#include "app/ui/preview/viewer_keys.h"
#include "app/ui/preview/viewer_pane.h"

namespace fotarium::app::ui {

namespace {

constexpr kit::Id cell_id = kit::id_combine(0, "viewer-cell");

}  // namespace

ViewerCell& viewer_cell(kit::Context& ctx, AppState& state, ViewerHost& host) {
  auto& cell = ctx.memory().kept<std::shared_ptr<ViewerCell>>(cell_id);
  if (!cell) {
    cell = std::make_shared<ViewerCell>();
    cell->pictures = make_viewer_pictures(state, host);
  }
  return *cell;
}

ViewerCell* find_viewer_cell(kit::Context& ctx) {
  auto* cell = ctx.memory().find_kept<std::shared_ptr<ViewerCell>>(cell_id);
  return cell != nullptr ? cell->get() : nullptr;
}

void viewer_frame(kit::Context& ctx, AppState& state, ViewerHost& host, const std::string& file_id, const Rect& rect,
                  const std::vector<kit::KeyEvent>& keys, bool copy_requested) {
  ViewerCell& cell = viewer_cell(ctx, state, host);
  cell.open = true;
  cell.pictures->begin_frame();
  ViewerState& viewer = cell.viewer;
  viewer_state_follow(viewer, file_id);
  for (const kit::KeyEvent& key : keys) {
    if (!state.viewer_file) break;
    const core::MediaFile* open = current_project_file(state, *state.viewer_file);
    if (open == nullptr) break;
    const core::MediaFile copy = *open;
    viewer_handle_key(state, viewer, host, copy, key, ctx.time(), ctx.pixels_per_point());
  }
  // A key that closed the viewer closed it fully: nothing is left for the upkeep.
  if (!state.viewer_file) {
    cell.open = false;
    return;
  }
  const core::MediaFile* open = current_project_file(state, *state.viewer_file);
  if (open == nullptr) {
    close_viewer_pane(state, host);
    cell.open = false;
    return;
  }
  viewer_state_follow(viewer, open->id);

  ViewerPaneInputs in;
  in.viewer = rect;
  in.central = rect;
  in.central.Max.x = std::max(rect.Max.x, snap_rect(ctx.screen_rect()).Max.x);
  in.file = *open;
  in.list = viewer_file_list(state, open->id);
  if (in.list.found && in.list.position > 0) {
    if (const core::MediaFile* f = current_project_file(state, in.list.ids[in.list.position - 1])) in.previous = *f;
  }
  if (in.list.found && in.list.position + 1 < in.list.ids.size()) {
    if (const core::MediaFile* f = current_project_file(state, in.list.ids[in.list.position + 1])) in.next = *f;
  }
  in.copy_requested = copy_requested;

  ViewerPaneOutputs out;
  photo_viewer_pane(ctx, state, viewer, host, *cell.pictures, in, out);
  if (out.step != 0) viewer_step(state, out.step);
  if (out.close) {
    close_viewer_pane(state, host);
    cell.open = false;
  }
}

void viewer_closed_upkeep(kit::Context& ctx, const AppState& state, ViewerHost& host) {
  ViewerCell* cell = find_viewer_cell(ctx);
  if (cell == nullptr || !cell->open || state.viewer_file) return;
  cell->open = false;
  host.viewer_video_stop();
  host.copy_area_end();
}

}  // namespace fotarium::app::ui
