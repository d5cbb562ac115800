#include "app/ui/sheets/reel_frame.h"

#include <SDL_keycode.h>

#include <algorithm>

#include "app/state/app_state.h"
#include "app/state/job_results.h"
#include "app/ui/sheet.h"
#include "core/catalogue/library.h"
#include "core/reel_summary.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_reel = 23;
constexpr float sheet_width = 920;
constexpr float sheet_body_height = 620;
constexpr Color sheet_color = kit::rgb(0xC2, 0x17, 0x5C);

std::uint64_t photo_count(const AppState& state, const ViewContext& request, const std::vector<std::string>& ids) {
  std::uint64_t photos = 0;
  for (const std::string& id : ids) {
    const core::MediaFile* file = core::find_project_file(state.library, request.project_id, id);
    if (file && file->kind == core::MediaKind::Image) ++photos;
  }
  return photos;
}

}  // namespace

ReelLayout reel_layout_for_body(float body_height) {
  float preview = std::clamp(body_height - 108, 180.0f, 460.0f);
  return {body_height, preview, body_height < 600};
}

ReelLayout reel_layout(float screen_height) {
  return reel_layout_for_body(std::clamp(screen_height - 220, 120.0f, 620.0f));
}

ReplanStep reel_replan_step(std::optional<double> changed_at, double now) {
  if (!changed_at) return {};
  double due = *changed_at + reel_replan_quiet;
  if (now >= due) return {true, std::nullopt};
  return {false, due - now};
}

std::string reel_subtitle(ReelSource source, std::uint64_t photos) {
  switch (source) {
    case ReelSource::marked: return "From " + core::format_count(photos, "marked photo");
    case ReelSource::selected: return "From " + core::format_count(photos, "selected photo");
    case ReelSource::random_pick: break;
  }
  return "A random pick of this project’s photos";
}

ReelStatus reel_status_line(const std::string& sheet_error, const std::string& preview_error,
                            const std::optional<ReelPlanSummary>& plan, std::uint64_t unreadable) {
  if (!sheet_error.empty()) return {sheet_error, true};
  if (!preview_error.empty()) return {preview_error, true};
  if (!plan) return {};
  core::ReelPlanCounts counts{plan->photos, plan->seconds, plan->captions};
  std::string text = core::job_items_label(counts, true, plan->total.has_value(), plan->total.value_or(0));
  if (unreadable > 0) text += " · " + core::format_count(unreadable, "photo") + " couldn’t be read";
  return {text, false};
}

void reel_sheet_frame(AppState& state, kit::Context& ctx, const std::shared_ptr<const ViewContext>& request) {
  ReelSheet sheet = reel_sheet_restore(request);
  reel_preview_mark_shown(*sheet.preview, ctx.time());

  ReplanStep step = reel_replan_step(sheet.changed_at, ctx.time());
  if (step.replan) reel_sheet_replan(sheet, state, true);
  else if (step.wait) ctx.repaint_after(*step.wait);

  std::string preview_error;
  std::optional<ReelPlanSummary> preview_plan;
  std::uint64_t unreadable = 0;
  {
    std::lock_guard lock(sheet.preview->lock);
    if (sheet.preview->playing || sheet.preview->was_playing) ctx.repaint().request();
    preview_error = sheet.preview->error;
    preview_plan = sheet.preview->plan;
    unreadable = sheet.preview->unreadable;
  }

  std::string subtitle;
  if (request) {
    ReelSource source = reel_source(*request);
    const std::vector<std::string>& ids = source == ReelSource::marked ? request->marked : request->selected;
    subtitle = reel_subtitle(source, source == ReelSource::random_pick ? 0 : photo_count(state, *request, ids));
  } else {
    subtitle = reel_subtitle(ReelSource::random_pick, 0);
  }

  ReelLayout layout = reel_layout(ctx.screen_size().y);
  ReelFrameView view;
  ReelStatus status = reel_status_line(sheet.error, preview_error, preview_plan ? preview_plan : sheet.plan, unreadable);
  view.status = status.text;
  view.status_error = status.error;
  view.preview_line = reel_preview_status(sheet, state);
  view.preview_height = layout.preview_height;
  view.compact = layout.compact;

  SheetParams params{std::string(reel_sheet_id), "Make a Reel", subtitle, sheet_width, sheet_color, sheet_body_height,
                     icon_reel};
  bool close = show_sheet(
      ctx, params,
      [&](Ui& body) {
        // The keys reach the sheet inside it. A focused field (the title) takes Space as text;
        // otherwise Space plays or pauses the preview.
        if (!ctx.interaction().any_focus() && ctx.input().key_pressed({}, SDLK_SPACE)) reel_preview_toggle(sheet);
        reel_sheet_body(body, sheet, state, view);
      },
      [&](Ui& footer) { reel_sheet_footer(footer, sheet, state, view); });

  if (view.make_pressed && !start_reel_job(sheet, state)) view.close_requested = true;
  if (view.close_requested || close) {
    reel_preview_pause(sheet);
    state.sheet = app::sheet::None{};
    return;
  }
  reel_sheet_stash(std::move(sheet));
}

}  // namespace fotarium::app::ui
