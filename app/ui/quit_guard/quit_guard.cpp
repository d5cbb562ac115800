#include "app/ui/quit_guard/quit_guard.h"

#include <cmath>

#include "app/state/app_state.h"
#include "app/state/conversion_job.h"
#include "app/state/upload_jobs.h"
#include "app/ui/sheet.h"
#include "app/ui/widgets/buttons.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_warning = 34;
constexpr float sheet_width = 500;
constexpr float sheet_body_height = 560;

}  // namespace

std::vector<std::string> quit_guard_sentences(const QuitGuardWork& work) {
  std::vector<std::string> sentences;
  if (work.unfinished_uploads == 1) {
    sentences.emplace_back("1 upload stops; Pending Uploads offers its files again.");
  } else if (work.unfinished_uploads >= 2) {
    sentences.push_back(std::to_string(work.unfinished_uploads) +
                        " uploads stop; Pending Uploads offers their files again.");
  }
  if (work.file_jobs) sentences.emplace_back("The copy or move stops after the current file; files already done stay.");
  if (work.conversion) sentences.emplace_back("The video conversion stops; the originals are kept.");
  for (const std::string& title : work.activity_titles) {
    if (title.find("Upload") != std::string::npos || title.starts_with("Convert ")) continue;
    sentences.push_back(title + " stops.");
  }
  std::vector<std::string> kept;
  for (std::string& sentence : sentences) {
    if (!kept.empty() && kept.back() == sentence) continue;
    kept.push_back(std::move(sentence));
  }
  return kept;
}

QuitGuardWork quit_guard_work(AppState& state) {
  QuitGuardWork work;
  work.unfinished_uploads = unfinished_upload_count(upload_engine_shared());
  work.file_jobs = fileops_any_unfinished(*state.file_jobs);
  work.conversion = conversion_running(conversion_job_state());
  for (const ActivityHandle& handle : state.activities.activities) {
    work.activity_titles.push_back(activity_snapshot(handle).title);
  }
  return work;
}

std::optional<std::string> quit_guard_reasons(AppState& state) {
  std::vector<std::string> sentences = quit_guard_sentences(quit_guard_work(state));
  if (sentences.empty()) return std::nullopt;
  std::string joined;
  for (const std::string& sentence : sentences) {
    if (!joined.empty()) joined += '\n';
    joined += sentence;
  }
  return joined;
}

void quit_guard_body(Ui& ui, const std::string& reasons, float width, Color text) {
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& column) {
    column.layout().spacing(Vec2(column.layout().spacing().x, 8));
    for (const std::string& line : message_lines(reasons)) text_label(column, line, 14, text);
  });
}

void quit_guard_buttons(Ui& row, bool& quit, bool& keep_working) {
  if (action_button(row, no_icon, "Quit", ButtonLook::danger, true).clicked) quit = true;
  if (action_button(row, no_icon, "Keep Working", ButtonLook::primary, true).clicked) keep_working = true;
}

void quit_guard_footer(Ui& ui, bool& quit, bool& keep_working) {
  ui.child(kit::Direction::right_to_left, Vec2(ui.available_width(), 0),
           [&](Ui& row) { quit_guard_buttons(row, quit, keep_working); }, [&](kit::Layout& l) {
             float height = ui.layout().bounds().GetHeight();
             l.cross(kit::Align::center, std::isfinite(height) ? height : 36.0f);
           });
}

void quit_guard_sheet(AppState& state, kit::Context& ctx) {
  const ThemeColors& colors = theme_colors(ctx.dark());
  std::optional<std::string> reasons = quit_guard_reasons(state);
  if (!reasons) {
    // The work ended while the user read: nothing is left to guard, and the window stays.
    state.sheet = sheet::None{};
    return;
  }
  SheetParams spec;
  spec.id = std::string(quit_guard_sheet_id);
  spec.title = "Quit Velporas Fotarium?";
  spec.subtitle = "Work is still running";
  spec.width = sheet_width;
  spec.body_height = sheet_body_height;
  spec.accent = kit::rgb(10, 100, 216);
  spec.icon = icon_warning;
  const float body_width = sheet_geometry(sheet_width, sheet_body_height, ctx.screen_size()).width - 48;
  bool quit = false, keep_working = false;
  bool close = show_sheet(
      ctx, spec, [&](Ui& body) { quit_guard_body(body, *reasons, body_width, colors.text); },
      [&](Ui& footer) { quit_guard_footer(footer, quit, keep_working); });
  if (quit) {
    state.quit_confirmed = true;
    state.quit_requested = true;
    state.sheet = sheet::None{};
  } else if (keep_working || close) {
    state.sheet = sheet::None{};
  }
}

}  // namespace fotarium::app::ui
