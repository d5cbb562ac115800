#include "app/reel/reel_sheet.h"

#include <algorithm>
#include <utility>

#include "app/state/app_state.h"
#include "app/state/job_results.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/labels.h"
#include "core/catalogue/library.h"

namespace fotarium::app {

ReelSource reel_source(const ViewContext& request) {
  if (!request.marked.empty()) return ReelSource::marked;
  if (!request.selected.empty()) return ReelSource::selected;
  return ReelSource::random_pick;
}

ReelSheet reel_sheet_restore(const std::shared_ptr<const ViewContext>& request) {
  std::shared_ptr<void> kept = std::exchange(reel_sheet_stash(), nullptr);
  auto sheet = std::static_pointer_cast<ReelSheet>(kept);
  bool same = sheet && sheet->request && request && *sheet->request == *request;
  if (same) return std::move(*sheet);
  ReelSheet fresh;
  fresh.request = request;
  return fresh;
}

void reel_sheet_stash(ReelSheet sheet) { reel_sheet_stash() = std::make_shared<ReelSheet>(std::move(sheet)); }

ReelSheet* stashed_reel_sheet() { return static_cast<ReelSheet*>(reel_sheet_stash().get()); }

void reel_preview_mark_shown(ReelPreview& preview, double now) {
  std::lock_guard lock(preview.lock);
  preview.shown_at = now;
}

void reel_sheet_replan(ReelSheet& sheet, AppState&, bool) {
  // The planner comes with the reel job; until then a change is settled without a plan.
  sheet.changed_at.reset();
  ++sheet.replans;
}

void reel_preview_toggle(ReelSheet& sheet) {
  std::lock_guard lock(sheet.preview->lock);
  sheet.preview->was_playing = sheet.preview->playing;
  sheet.preview->playing = !sheet.preview->playing;
}

void reel_preview_pause(ReelSheet& sheet) {
  std::lock_guard lock(sheet.preview->lock);
  sheet.preview->was_playing = false;
  sheet.preview->playing = false;
}

namespace {

// The photos of the project among `ids`.
std::uint64_t photos_among(const AppState& state, const std::string& project_id, const std::vector<std::string>& ids) {
  std::uint64_t photos = 0;
  for (const std::string& id : ids) {
    const core::MediaFile* file = core::find_project_file(state.library, project_id, id);
    if (file && file->kind == core::MediaKind::Image) ++photos;
  }
  return photos;
}

}  // namespace

std::optional<std::string> reel_preview_status(const ReelSheet& sheet, const AppState& state) {
  if (!sheet.request) return "Choose photos first.";
  const ViewContext& request = *sheet.request;
  const std::vector<std::string>& ids = reel_source(request) == ReelSource::marked     ? request.marked
                                        : reel_source(request) == ReelSource::selected ? request.selected
                                                                                       : request.view;
  if (photos_among(state, request.project_id, ids) == 0) return "Choose photos first.";
  return std::nullopt;
}

std::optional<std::string> start_reel_job(ReelSheet& sheet, AppState& state) {
  std::optional<std::string> refusal = reel_preview_status(sheet, state);
  if (!refusal) refusal = std::string(reel_job_unavailable);
  sheet.error = *refusal;
  return refusal;
}

void reel_sheet_body(ui::kit::Ui& ui, ReelSheet& sheet, AppState&, ReelFrameView& view) {
  const ui::ThemeColors& c = ui::theme_colors(ui);
  ui::kit::Rect preview = ui.allocate(ui::kit::Vec2(ui.available_width(), view.preview_height));
  ui::kit::Painter p = ui.painter();
  p.rect_filled(preview, 8, c.quiet);
  if (view.preview_line) {
    const auto& layout = p.fonts().layout(ui::kit::FontFamily::text, 14, *view.preview_line);
    ui::kit::Vec2 s = layout.size();
    ui::kit::Vec2 center = preview.GetCenter();
    p.text_layout(layout, ui::kit::Vec2(center.x - s.x / 2, center.y - s.y / 2), c.text_dim);
  }
  ui.add_space(view.compact ? 8 : 14);
  std::string before = sheet.title;
  ui::text_field(ui, ui.make_id("reel-title"), sheet.title, ui.available_width(), "Title", false);
  if (sheet.title != before) sheet.changed_at = ui.ctx().time();
}

void reel_sheet_footer(ui::kit::Ui& ui, ReelSheet&, AppState&, ReelFrameView& view) {
  const ui::ThemeColors& c = ui::theme_colors(ui);
  ui.child(ui::kit::Direction::left_to_right, ui::kit::Vec2(ui.available_width(), 0), [&](ui::kit::Ui& row) {
    float status_width = std::max(0.0f, row.available_width() - 260);
    row.child(ui::kit::Direction::left_to_right, ui::kit::Vec2(status_width, 0), [&](ui::kit::Ui& status) {
      ui::line_label(status, view.status, 13, view.status_error ? c.danger : c.text_dim);
    });
    auto [make, cancel] = ui::sheet_footer_buttons(row, "Make Reel", true);
    view.make_pressed = view.make_pressed || make;
    view.close_requested = view.close_requested || cancel;
  });
}

}  // namespace fotarium::app
