#include "app/ui/sheets/trash.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/transfers.h"
#include "app/state/view_cache.h"
#include "app/ui/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "core/scan/kinds.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon kTrashIcon = 25;
constexpr std::size_t kListedPaths = 6;

void trash_sheet_body(Ui& ui, const TrashSummary& summary) {
  const ThemeColors& c = theme_colors(ui);
  std::string text = summary.count == 1 ? "You can put it back from the Trash." : "You can put them back from the Trash.";
  text += " Paired RAW files and their XMP sidecars go too.";
  text_label(ui, text, 13.5f, c.text);
  ui.add_space(4);
  for (const std::string& path : summary.paths) line_label(ui, path, 12.5f, c.text_dim);
  if (summary.count > kListedPaths) {
    line_label(ui,
               fmt::format("and {} more", core::format_integer_grouped(static_cast<std::int64_t>(summary.count -
                                                                                                  kListedPaths))),
               12.5f, c.text_dim);
  }
}

// Right to left like the standard footer, but Enter is left alone: going to the Trash wants
// a deliberate press.
void trash_footer_buttons(Ui& row, bool& move, bool& cancel) {
  if (action_button(row, kTrashIcon, "Move to Trash", ButtonLook::danger, true).clicked) move = true;
  if (action_button(row, no_icon, "Cancel", ButtonLook::secondary, true).clicked) cancel = true;
}

void trash_sheet_footer(Ui& ui, bool& move, bool& cancel) {
  ui.child(kit::Direction::right_to_left, Vec2(ui.available_width(), 0),
           [&](Ui& row) { trash_footer_buttons(row, move, cancel); });
}

}  // namespace

TrashSummary trash_summary(AppState& state, const std::vector<std::string>& ids) {
  TrashSummary summary;
  for (const std::string& id : ids) {
    const core::MediaFile* file = current_project_file(state, id);
    if (!file) continue;
    if (summary.count == 0) summary.first_name = core::decode_utf8_lossy(file->name);
    if (summary.paths.size() < kListedPaths) summary.paths.push_back(core::decode_utf8_lossy(file->relative_path));
    ++summary.count;
  }
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  const core::RawPartners no_partners;
  const core::RawPartners& partners = view ? view->evaluation.raw_pairs : no_partners;
  for (const std::string& id : core::resolve_ids_to_files(ids, partners)) {
    if (const core::MediaFile* file = current_project_file(state, id)) summary.total_size += file->size;
  }
  return summary;
}

std::string trash_sheet_title(const TrashSummary& summary, bool rejects) {
  if (rejects) return fmt::format("Move {} to the Trash?", core::format_count(summary.count, "reject"));
  if (summary.count == 1) return fmt::format("Move \u201c{}\u201d to the Trash?", summary.first_name);
  return fmt::format("Move {} to the Trash?", core::format_count(summary.count, "file"));
}

void trash_sheet(AppState& state, kit::Context& ctx, const SharedIds& ids, std::size_t count, bool rejects) {
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& list = ids ? *ids : kNone;
  SheetMemoStamp stamp = sheet_memo_stamp(state, ids.get(), count);
  std::shared_ptr<const TrashSummary> summary =
      state.sheet_memo.get_or<TrashSummary>("trash", stamp, [&] { return trash_summary(state, list); });
  if (summary->count == 0) {
    state.sheet = sheet::None{};
    return;
  }

  SheetParams params;
  params.id = "trash";
  params.title = trash_sheet_title(*summary, rejects);
  params.subtitle = core::format_size(static_cast<std::int64_t>(std::min<std::uint64_t>(summary->total_size, INT64_MAX)));
  params.width = 500;
  params.body_height = 560;
  params.accent = theme_colors(ctx.dark()).danger;
  params.icon = kTrashIcon;
  bool move = false, cancel = false;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { trash_sheet_body(body, *summary); },
      [&](Ui& footer) { trash_sheet_footer(footer, move, cancel); });

  if (move) {
    recycle_selected(state, std::span<const std::string>(list.data(), std::min(count, list.size())));
    state.sheet = sheet::None{};
  } else if (cancel || close) {
    state.sheet = sheet::None{};
  }
}

}  // namespace fotarium::app::ui
