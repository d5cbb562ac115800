#include "app/send/send_sheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/job_results.h"
#include "app/ui/sheets/sheet_widgets.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/labels.h"
#include "core/catalogue/library.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app {

namespace {

constexpr ui::Icon icon_warning = 34;
constexpr ui::Icon icon_done = 35;

}  // namespace

std::string_view send_target_name(std::uint8_t target) {
  switch (target) {
    case 0: return "Discord";
    case 1: return "Email";
    case 2: return "WhatsApp";
    default: return "";
  }
}

std::pair<std::uint8_t, std::string> send_target_of(const std::optional<std::string>& destination) {
  if (!destination) return {0, {}};
  std::string key(core::trim_white_space(*destination));
  if (key == "discord") return {0, {}};
  if (key == "email") return {1, {}};
  if (key == "whatsapp") return {2, {}};
  if (key == "custom") return {send_custom_target, {}};
  if (send_custom_megabytes(key)) return {send_custom_target, key};
  return {0, {}};
}

std::string send_size_label(double megabytes) { return core::format_decimal_trimmed(megabytes, 1) + " MB"; }

std::optional<double> send_custom_megabytes(std::string_view text) {
  std::optional<double> value = core::parse_decimal_text(core::trim_white_space(text));
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  return value;
}

std::size_t SendPlan::copies() const {
  return static_cast<std::size_t>(
      std::count_if(files.begin(), files.end(), [](const SendPlanFile& f) { return f.possible && !f.small_enough; }));
}

bool SendPlan::all_small_enough() const {
  return std::all_of(files.begin(), files.end(), [](const SendPlanFile& f) { return f.small_enough; });
}

bool SendPlan::some_with_place() const {
  return std::any_of(files.begin(), files.end(), [](const SendPlanFile& f) { return f.recorded_place; });
}

std::vector<SendJob>& send_jobs() {
  thread_local std::vector<SendJob> jobs;
  return jobs;
}

const SendJob* find_send_job(std::uint64_t id) {
  for (const SendJob& job : send_jobs()) {
    if (job.id == id) return &job;
  }
  return nullptr;
}

void stop_send_job(SendProgress& progress) {
  progress.cancel.exchange(true);
  progress.wake.notify_all();
}

SendSheet send_sheet_restore(const std::shared_ptr<const SendRequest>& request) {
  std::shared_ptr<void> kept = std::exchange(send_sheet_stash(), nullptr);
  auto sheet = std::static_pointer_cast<SendSheet>(kept);
  if (sheet && sheet->request && request && *sheet->request == *request) return std::move(*sheet);
  SendSheet fresh;
  fresh.request = request;
  if (request) std::tie(fresh.target, fresh.custom_size) = send_target_of(request->destination);
  return fresh;
}

void send_sheet_stash(SendSheet sheet) { send_sheet_stash() = std::make_shared<SendSheet>(std::move(sheet)); }

bool send_plan_ready(const SendSheet& sheet) { return sheet.plan.has_value(); }

const std::optional<SendPlan>& send_plan(const SendSheet& sheet) { return sheet.plan; }

std::string send_copy_suffix(const SendSheet& sheet) {
  if (sheet.target == send_custom_target) {
    std::optional<double> size = send_custom_megabytes(sheet.custom_size);
    return " (" + (size ? send_size_label(*size) : std::string("smaller")) + ")";
  }
  return " (" + std::string(send_target_name(sheet.target)) + ")";
}

std::optional<std::string> send_check(const SendSheet& sheet) {
  if (sheet.target == send_custom_target) {
    std::optional<double> size = send_custom_megabytes(sheet.custom_size);
    if (!size || *size < 1) return "Enter a size of at least 1 MB.";
  }
  if (sheet.plan && !sheet.plan->files.empty()) {
    bool none_possible = std::none_of(sheet.plan->files.begin(), sheet.plan->files.end(),
                                      [](const SendPlanFile& f) { return f.possible; });
    if (none_possible) {
      if (sheet.plan->files.size() == 1) return "This video can’t be made that small. Choose a larger size or trim it.";
      return "None of these videos can be made that small.";
    }
  }
  return std::nullopt;
}

void start_send_job(SendSheet& sheet, AppState&) { sheet.message = std::string(send_job_unavailable); }

std::vector<core::MediaFile> send_request_files(const AppState& state, const SendRequest& request) {
  std::vector<core::MediaFile> files;
  for (const std::string& id : request.files) {
    if (const core::MediaFile* file = core::find_project_file(state.library, request.project_id, id)) {
      files.push_back(*file);
    }
  }
  return files;
}

void send_sheet_body(ui::kit::Ui& ui, SendSheet& sheet, AppState& state, SendFrameView& view) {
  const ui::ThemeColors& c = ui::theme_colors(ui);
  ui::icon_line_row(ui, view.hint_error ? icon_warning : ui::no_icon, c.danger, view.hint,
                    view.hint_error ? c.danger : c.text_dim);
  if (sheet.target == send_custom_target) {
    ui.child(ui::kit::Direction::left_to_right, ui::kit::Vec2(ui.available_width(), 0), [&](ui::kit::Ui& row) {
      ui::text_label(row, "Size in MB", 13, c.text);
      ui::text_field(row, row.make_id("send-size"), sheet.custom_size, 120, "8", send_check(sheet).has_value());
    });
  }
  ui.add_space(6);
  if (!sheet.request) return;
  for (const core::MediaFile& file : send_request_files(state, *sheet.request)) ui::send_file_row(state, ui, sheet, file);
}

void send_sheet_footer(ui::kit::Ui& ui, SendSheet&, AppState&, SendFrameView& view) {
  auto [primary, cancel] = ui::sheet_footer_buttons(ui, view.primary_label, view.primary_enabled);
  view.primary_pressed = view.primary_pressed || primary;
  view.close_requested = view.close_requested || cancel;
}

void send_progress_body(ui::kit::Ui& ui, const std::vector<std::string>& lines, SendFrameView&) {
  const ui::ThemeColors& c = ui::theme_colors(ui);
  for (const std::string& line : lines) ui::icon_line_row(ui, ui::no_icon, c.text_dim, line, c.text);
}

void send_progress_footer(ui::kit::Ui& ui, SendFrameView& view) {
  ui.child(ui::kit::Direction::right_to_left, ui::kit::Vec2(ui.available_width(), 0), [&](ui::kit::Ui& row) {
    if (ui::action_button(row, ui::no_icon, "Done", ui::ButtonLook::primary, true).clicked) view.close_requested = true;
    if (view.working && ui::action_button(row, ui::no_icon, "Stop", ui::ButtonLook::secondary, true).clicked) {
      view.stop_requested = true;
    }
  });
}

std::vector<std::string> send_result_lines(const std::vector<std::string>& results) { return results; }

std::string send_results_summary(const SendProgress& progress) {
  if (progress.stopped && progress.made == 0) return "Stopped: nothing was made smaller";
  if (progress.made == 0) return "Nothing was made smaller";
  return core::format_count(progress.made, "video") + " ready";
}

void send_file_details(ui::kit::Ui& ui, const core::MediaFile& file, const SendSheet&, ui::kit::Color text,
                       ui::kit::Color secondary, ui::kit::Color, ui::kit::Color) {
  ui.child(ui::kit::Direction::top_down, ui::kit::Vec2(ui.available_width(), 0), [&](ui::kit::Ui& column) {
    column.layout().spacing(ui::kit::Vec2(0, 2));
    ui::line_label(column, core::decode_utf8_lossy(file.name), 13.5f, text);
    ui::line_label(column, core::format_size(static_cast<std::int64_t>(file.size)), 12, secondary);
  });
}

}  // namespace fotarium::app
