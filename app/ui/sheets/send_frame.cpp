#include "app/ui/sheets/send_frame.h"

#include "app/state/app_state.h"
#include "app/ui/sheet.h"
#include "core/scan/kinds.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_send = 24;
constexpr Icon icon_ready = 35;
constexpr Icon icon_not_made = 34;
constexpr float sheet_width = 620;
constexpr Color sheet_color = kit::rgb(0xB5, 0x40, 0x1C);
constexpr double background_repaint = 0.1;
constexpr double job_repaint = 0.15;

std::string target_words(std::uint8_t target, double custom_megabytes, std::string_view named, std::string_view sized) {
  if (target == send_custom_target) return std::string(sized) + send_size_label(custom_megabytes);
  return std::string(named) + std::string(send_target_name(target));
}

}  // namespace

std::string send_choosing_subtitle(std::size_t videos, std::int64_t total_bytes) {
  return core::format_count(videos, "video") + " · " + core::format_size(total_bytes);
}

SendChoosingTexts send_choosing_texts(const SendSheet& sheet, std::size_t videos, const std::string& first_stem) {
  SendChoosingTexts texts;
  const std::optional<SendPlan>& plan = send_plan(sheet);
  bool ready = send_plan_ready(sheet) && plan;
  bool all_small = ready && videos > 0 && plan->all_small_enough();
  if (!sheet.message.empty()) {
    texts.hint = sheet.message;
    texts.hint_error = true;
  } else if (all_small && plan->some_with_place()) {
    texts.hint = "Small enough already. A video with a recorded place is copied without it; others are sent as they are.";
  } else if (all_small) {
    std::string words = videos == 1 ? "it is" : "they are";
    texts.hint = "Small enough already: " + words + " sent as " + words + ".";
  } else if (videos == 1) {
    std::string stem = ready && !plan->current_stem.empty() ? plan->current_stem : first_stem;
    texts.hint = "Saved as “" + stem + send_copy_suffix(sheet) + ".mp4” next to the original, which stays as it is.";
  } else {
    texts.hint = "Saved next to each original; the originals stay as they are.";
  }
  if (all_small) {
    texts.primary = videos == 1 ? "Use This Video" : "Use These Videos";
  } else {
    std::size_t copies = ready ? plan->copies() : videos;
    texts.primary = copies < 2 ? std::string("Make Copy") : "Make " + core::format_integer_grouped(
                                                                          static_cast<std::int64_t>(copies)) + " Copies";
  }
  return texts;
}

SendSnapshot send_snapshot(SendProgress& progress) {
  std::lock_guard lock(progress.lock);
  return {progress.results, progress.target, progress.custom_megabytes, progress.done,
          progress.stopped, progress.made,   progress.new_copies};
}

SendProgressTexts send_progress_texts(const SendSnapshot& progress) {
  SendProgressTexts texts;
  if (!progress.done) {
    texts.title = target_words(progress.target, progress.custom_megabytes, "Making Smaller for ", "Making Smaller to Fit ");
    texts.hint = "Closing this keeps it running.";
    texts.icon = icon_send;
  } else if (progress.stopped) {
    texts.title = "Stopped";
  } else if (progress.made > 0) {
    texts.title = target_words(progress.target, progress.custom_megabytes, "Ready for ", "Ready to Fit ");
  } else {
    texts.title = "Not Made Smaller";
  }
  if (progress.done) {
    if (progress.made == 0) {
      texts.icon = icon_not_made;
    } else if (progress.new_copies > 0) {
      texts.hint = "Drag a video out, or show it in the file manager.";
      texts.icon = icon_ready;
    } else {
      texts.hint = std::string("Drag a video out, or show it in the file manager: ") +
                   (progress.made == 1 ? "it already fitted, so it’s the original"
                                       : "they already fitted, so they’re the originals") +
                   ".";
      texts.icon = icon_ready;
    }
  }
  return texts;
}

void send_sheet_frame(AppState& state, kit::Context& ctx, const std::shared_ptr<const SendRequest>& request) {
  SendSheet sheet = send_sheet_restore(request);
  if (sheet.working) ctx.repaint_after(background_repaint);
  SendFrameView view;
  bool close = false;
  const SendJob* job = sheet.job_id ? find_send_job(*sheet.job_id) : nullptr;
  if (job) {
    std::shared_ptr<SendProgress> progress = job->progress;
    SendSnapshot snapshot = send_snapshot(*progress);
    SendProgressTexts texts = send_progress_texts(snapshot);
    view.working = !snapshot.done;
    if (view.working) ctx.repaint_after(job_repaint);
    std::vector<std::string> lines = send_result_lines(snapshot.results);
    if (snapshot.done) lines.insert(lines.begin(), send_results_summary(*progress));
    SheetParams params{std::string(send_sheet_id), texts.title, texts.hint, sheet_width, sheet_color, 560, texts.icon};
    close = show_sheet(
        ctx, params, [&](Ui& body) { send_progress_body(body, lines, view); },
        [&](Ui& footer) { send_progress_footer(footer, view); });
    if (view.stop_requested) stop_send_job(*progress);
  } else {
    std::vector<core::MediaFile> files = request ? send_request_files(state, *request) : std::vector<core::MediaFile>{};
    std::int64_t total = 0;
    for (const core::MediaFile& file : files) total += static_cast<std::int64_t>(file.size);
    std::size_t videos = request ? request->files.size() : 0;
    std::string first_stem =
        files.empty() ? std::string() : core::decode_utf8_lossy(core::file_stem_of(files.front().name));
    SendChoosingTexts texts = send_choosing_texts(sheet, videos, first_stem);
    view.hint = texts.hint;
    view.hint_error = texts.hint_error;
    view.primary_label = texts.primary;
    view.primary_enabled = !send_check(sheet).has_value();
    SheetParams params{std::string(send_sheet_id), "Make Smaller to Send", send_choosing_subtitle(videos, total),
                       sheet_width, sheet_color, 600, icon_send};
    close = show_sheet(
        ctx, params, [&](Ui& body) { send_sheet_body(body, sheet, state, view); },
        [&](Ui& footer) { send_sheet_footer(footer, sheet, state, view); });
    if (view.primary_pressed && view.primary_enabled) start_send_job(sheet, state);
  }
  if (view.close_requested || close) {
    state.sheet = app::sheet::None{};
    return;
  }
  send_sheet_stash(std::move(sheet));
}

}  // namespace fotarium::app::ui
