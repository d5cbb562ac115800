#include "app/ui/sheets/duplicates_frame.h"

#include "app/state/app_state.h"
#include "app/ui/sheet.h"
#include "core/catalogue/library.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_duplicates = 60;
constexpr Color sheet_color = kit::rgb(0x0A, 0x64, 0xD8);

}  // namespace

std::optional<std::string> duplicates_project_name(const AppState& state) {
  if (!state.current_project) return std::nullopt;
  const core::MediaProject* project = core::find_project(state.library, *state.current_project);
  if (!project || project->name.empty()) return std::nullopt;
  return project->name;
}

bool refresh_duplicate_counts(DuplicatesState& record) {
  if (record.counted_at == record.changes) return false;
  std::size_t count = 0;
  if (record.sets) {
    for (const DuplicateSet& set : *record.sets) {
      for (const DuplicateFile& file : set.files) count += record.ticked.contains(file.path) ? 1 : 0;
    }
  }
  record.tick_count = count;
  record.ticked_bytes = record.sets ? ticked_size(*record.sets, record.ticked) : 0;
  record.counted_at = record.changes;
  return true;
}

void apply_duplicate_changes(DuplicatesState& record, const DuplicatesView& view) {
  if (view.toggles.empty() && view.keeps.empty()) return;
  std::size_t sets = record.sets ? record.sets->size() : 0;
  for (const auto& [index, path] : view.toggles) {
    if (index >= sets) continue;
    std::vector<DuplicateFile> files = (*record.sets)[index].files;
    toggle_duplicate_pick(record.ticked, files, path);
  }
  for (const auto& [index, path] : view.keeps) {
    if (index >= sets) continue;
    std::vector<DuplicateFile> files = (*record.sets)[index].files;
    keep_only_duplicate(record.ticked, files, path);
  }
  ++record.changes;
}

void duplicates_sheet_frame(AppState& state, kit::Context& ctx) {
  std::optional<std::string> name = duplicates_project_name(state);
  DuplicatesView view;
  view.no_project = !name;
  DuplicateSets sets;
  DuplicatesSlot& slot = duplicates_slot();
  {
    std::lock_guard lock(slot.lock);
    refresh_duplicate_counts(slot.state);
    view.tick_count = slot.state.tick_count;
    view.ticked_bytes = slot.state.ticked_bytes;
    view.scope = slot.state.scope;
    view.message = slot.state.message;
    view.ticked = slot.state.ticked;
    sets = slot.state.sets;
  }

  SheetParams params{"duplicates", "Find Duplicates", name.value_or(std::string()), 760, sheet_color, 560,
                     icon_duplicates};
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { duplicates_sheet_body(body, state, sets, view); },
      [&](Ui& footer) { duplicates_sheet_footer(footer, state, view); });

  {
    std::lock_guard lock(slot.lock);
    apply_duplicate_changes(slot.state, view);
  }
  // An unchosen scope differs from every choice, so the first choice always starts a search.
  if (view.chosen_scope != duplicates_scope_unchosen && view.chosen_scope != view.scope) {
    start_duplicates_scan(state, view.chosen_scope);
  }

  if (view.recycle_pressed) {
    recycle_ticked_duplicates(state);
  } else if (view.close_requested || close) {
    {
      std::lock_guard lock(slot.lock);
      slot.state = DuplicatesState{};
    }
    state.sheet = app::sheet::None{};
  }
}

}  // namespace fotarium::app::ui
