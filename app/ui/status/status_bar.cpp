#include "app/ui/status/status_bar.h"

#include <algorithm>
#include <cmath>

#include "app/fileops/file_ops.h"
#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "core/catalogue/folder_tree.h"
#include "core/catalogue/library.h"
#include "core/text/numbers.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/progress.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_thumbnail_size = 26;
constexpr float row_min_height = 36;
constexpr float summary_size = 12.5f;

bool folder_has_subfolders(const core::MediaProject& project, std::string_view folder) {
  return !core::child_folders(project, folder).empty();
}

}  // namespace

std::string selection_summary_text(const std::vector<core::MediaFile>& selected, const ViewFiles& view,
                                   const std::function<const core::MediaFile*(std::string_view id)>& file_by_id) {
  std::uint64_t size = 0, picks = 0, rejects = 0;
  for (const core::MediaFile& file : selected) {
    size += file.size;
    auto partner = view.evaluation.raw_pairs.find(file.id);
    if (partner != view.evaluation.raw_pairs.end()) {
      if (const core::MediaFile* raw = file_by_id(partner->second)) size += raw->size;
    }
    if (file.flag == core::Flag::Pick) ++picks;
    if (file.flag == core::Flag::Reject) ++rejects;
  }
  const std::uint64_t in_view = view.evaluation.order.size() + view.evaluation.raw_pairs.size();
  return core::selection_status_label(selected.size(), in_view, size, picks, rejects);
}

SelectionSummaryCache& selection_summary_cache() {
  thread_local SelectionSummaryCache cache;
  return cache;
}

std::string status_summary_text(AppState& state, const SharedFiles& selected,
                                const std::shared_ptr<const ViewFiles>& view) {
  const core::MediaProject* project = current_project(state);
  if (project == nullptr || !view) return {};
  if (selected && !selected->empty()) {
    SelectionSummaryCache& cache = selection_summary_cache();
    if (cache.selected == selected && cache.view == view) return cache.text;
    std::string text = selection_summary_text(*selected, *view, [&](std::string_view id) {
      return current_project_file(state, id);
    });
    cache = {selected, view, text};
    return text;
  }
  bool in_folder = state.collection.kind == Collection::Kind::disk;
  bool this_folder_only = false;
  auto filters = state.settings.library.filters.find(project->id);
  if (filters != state.settings.library.filters.end()) this_folder_only = filters->second.this_folder_only;
  bool subfolders = in_folder && folder_has_subfolders(*project, state.collection.text);
  return core::view_status_label(view->evaluation, in_folder, this_folder_only, subfolders);
}

RunningWork running_work(AppState& state) {
  RunningWork work;
  for (FileJobView& job : fileops_snapshot(*state.file_jobs)) {
    if (!is_finished(job.state)) work.jobs.push_back(std::move(job));
  }
  work.activities = state.activities.activities;
  return work;
}

std::string running_chip_label(std::string_view first_title, std::size_t total) {
  std::string label(first_title);
  if (total >= 2) label += " and " + std::to_string(total - 1) + " more";
  return label;
}

std::string status_activity_text(const RunningWork& work, bool reading_folders) {
  if (work.total() == 0) return reading_folders ? "Reading folders…" : "";
  std::string first = !work.jobs.empty() ? work.jobs.front().title : activity_snapshot(work.activities.front()).title;
  return running_chip_label(first, work.total());
}

float status_left_width(float available, bool slider, bool busy) {
  float reserve = (slider ? 180.0f : 0.0f) + (busy ? 230.0f : 8.0f);
  return std::max(available - reserve, 60.0f);
}

void store_thumbnail_size(AppState& state, float size) {
  float held = std::isnan(size) ? 120.0f : std::clamp(size, 120.0f, 400.0f);
  if (held == state.settings.library.thumbnail_size) return;
  state.settings.library.thumbnail_size = held;
  mark_settings_dirty(state);
}

void status_bar(Ui& ui, AppState& state) {
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  SharedFiles selected = state.selection.empty() ? SharedFiles() : selected_files_cached(state);
  std::uint64_t marked = project_summary(state).marked;
  bool slider = view_mode(state) == ViewMode::Grid && current_project(state) != nullptr;
  bool busy = fileops_any_unfinished(*state.file_jobs) || !state.activities.activities.empty() ||
              !state.scanning.empty();
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0),
           [&](Ui& row) { status_row(row, state, slider, busy, selected, view, marked); },
           [&](kit::Layout& layout) {
             layout.cross(kit::Align::center, std::max(ui.style().interact_size.y, row_min_height));
           });
}

void status_row(Ui& row, AppState& state, bool slider, bool busy, const SharedFiles& selected,
                const std::shared_ptr<const ViewFiles>& view, std::uint64_t marked) {
  row.layout().set_min_cross(std::max(row.layout().row_height(), row_min_height));
  row.layout().spacing(Vec2(0, 0));
  const float total = row.available_width();
  const float left = status_left_width(total, slider, busy);
  row.child(kit::Direction::left_to_right, Vec2(left, row_min_height),
            [&](Ui& area) { status_summary(area, left, state, selected, view, marked); },
            [](kit::Layout& layout) { layout.cross(kit::Align::center, row_min_height).spacing(Vec2(0, 0)); });
  const Color text_dim = theme_colors(row).text_dim;
  row.child(kit::Direction::right_to_left, Vec2(std::max(0.0f, row.available_width()), row_min_height),
            [&](Ui& area) { status_activity(area, state, slider, text_dim); },
            [](kit::Layout& layout) { layout.cross(kit::Align::center, row_min_height); });
}

void status_summary(Ui& ui, float width, AppState& state, const SharedFiles& selected,
                    const std::shared_ptr<const ViewFiles>& view, std::uint64_t marked) {
  // The area keeps its width whatever its texts take.
  Vec2 start = ui.layout().cursor();
  ui.layout().include(Rect(start, Vec2(start.x + width, start.y)));
  if (current_project(state) == nullptr) return;
  const ThemeColors& colors = theme_colors(ui);
  std::string text = status_summary_text(state, selected, view);
  float room = width;
  auto label = [&](std::string_view shown, Color color) {
    if (room <= 0) return;
    Rect used = ui.child(kit::Direction::left_to_right, Vec2(room, row_min_height),
                         [&](Ui& cell) { line_label(cell, shown, summary_size, color); },
                         [](kit::Layout& layout) { layout.cross(kit::Align::center, row_min_height); });
    room -= used.GetWidth();
  };
  label(text, colors.text_dim);
  if (marked > 0) {
    label(" · " + core::format_integer_grouped(static_cast<std::int64_t>(marked)) + " marked", marked_count_color);
  }
  if (view_mode(state) == ViewMode::Cull) {
    std::string keys = " · ";
    keys.append(culling_keys_text);
    label(keys, colors.text_faint);
  }
}

void status_activity(Ui& ui, AppState& state, bool slider, Color text_dim) {
  const ThemeColors& colors = theme_colors(ui);
  kit::Painter painter = ui.painter();
  if (slider) {
    float right = ui.layout().cursor().x;
    float center_y = ui.layout().bounds().GetCenter().y;
    paint_icon(painter, kit::centered_rect(Vec2(right - 10, center_y), Vec2(16, 16)), icon_thumbnail_size, text_dim);
    ui.add_space(22);
    float size = state.settings.library.thumbnail_size;
    if (slider_f32(ui, ui.make_id("thumbnail-size"), size, 120, 400, 130)) store_thumbnail_size(state, size);
    float cursor = ui.layout().cursor().x;
    paint_icon(painter, kit::centered_rect(Vec2(cursor - 8, center_y), Vec2(11, 11)), icon_thumbnail_size, text_dim);
    ui.add_space(18);
  }

  RunningWork work = running_work(state);
  std::string label = status_activity_text(work, !state.scanning.empty());
  if (work.total() == 0) {
    if (!label.empty()) {
      line_label(ui, label, summary_size, text_dim);
      spinner(ui, 14);
    }
    return;
  }
  float label_w = label_width(ui, kit::FontFamily::text, summary_size, label);
  Response chip = ui.allocate_and_sense(Vec2(label_w + 40, 28), kit::Sense::click_and_focus(), 8, true);
  if (chip.hovered) painter.rect_filled(chip.rect, 6, colors.hover);
  float center_y = chip.rect.GetCenter().y;
  paint_spinner(painter, kit::centered_rect(Vec2(chip.rect.Min.x + 14, center_y), Vec2(14, 14)), colors.accent,
                colors.track, static_cast<float>(ui.ctx().time()));
  paint_label(painter, kit::FontFamily::text, summary_size, chip.rect.Min.x + 28, center_y, colors.text, label);
  draw_focus_ring(ui, chip, chip.rect, 8);
  // The spinner turns and the texts follow the work while it runs.
  ui.ctx().repaint_after(0.1);
  ui.ctx().tooltip(chip, "Show what’s running");
  kit::Id popup = kit::id_combine(chip.id, "running");
  ui.ctx().toggle_popup_on(popup, chip);
  ui.ctx().popup(popup, chip.rect, 360, [&](Ui& body) { running_popup(body, state, work); });
}

void running_popup(Ui& popup, AppState& state, const RunningWork& work) {
  const ThemeColors& colors = theme_colors(popup);
  const float width = 360;
  kit::Layout& layout = popup.layout();
  Vec2 top = layout.cursor();
  layout.include(Rect(top, Vec2(top.x + width, top.y)));
  layout.spacing(Vec2(layout.spacing().x, 6));
  auto separator = [&] {
    Rect strip = popup.allocate(Vec2(width, 1));
    popup.painter().rect_filled(Rect(strip.Min.x, strip.Min.y, strip.Min.x + width, strip.Min.y + 1), 0,
                                colors.separator);
  };
  for (const FileJobView& job : work.jobs) {
    strong_label(popup, job.title, 13.5f, colors.text);
    line_label(popup, job.message, 12, colors.text_dim);
    popup.child(kit::Direction::left_to_right, Vec2(width, 0), [&](Ui& row) { file_job_row(row, job, *state.file_jobs); },
                [](kit::Layout& l) { l.cross(kit::Align::center); });
    separator();
  }
  for (const ActivityHandle& activity : work.activities) {
    ActivitySnapshot snapshot = activity_snapshot(activity);
    if (snapshot.outcome.kind != ActivityOutcome::Kind::running) continue;
    strong_label(popup, snapshot.title, 13.5f, colors.text);
    if (!snapshot.message.empty()) line_label(popup, snapshot.message, 12, colors.text_dim);
    popup.child(kit::Direction::left_to_right, Vec2(width, 0),
                [&](Ui& row) { activity_row(row, snapshot, activity); },
                [](kit::Layout& l) { l.cross(kit::Align::center); });
    separator();
  }
}

void file_job_row(Ui& row, const FileJobView& job, FileOps& queue) {
  progress_bar(row, job.progress, 250);
  if (action_button(row, no_icon, "Cancel", ButtonLook::secondary, true).clicked) fileops_cancel(queue, job.id);
}

void activity_row(Ui& row, const ActivitySnapshot& snapshot, const ActivityHandle& activity) {
  if (snapshot.progress) {
    progress_bar(row, *snapshot.progress, 250);
  } else {
    spinner(row, 14);
  }
  if (!snapshot.cancellable) return;
  bool cancelled = activity.cancel && activity.cancel->load();
  if (action_button(row, no_icon, "Cancel", ButtonLook::secondary, !cancelled).clicked && !cancelled &&
      activity.cancel) {
    activity.cancel->store(true);
  }
}

}  // namespace fotarium::app::ui
