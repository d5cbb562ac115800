#include "app/duplicates/duplicates.h"

#include <algorithm>

#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "app/state/transfers.h"
#include "app/ui/sheets/sheet_widgets.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/labels.h"
#include "core/catalogue/library.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app {

DuplicatesSlot& duplicates_slot() {
  static DuplicatesSlot slot;
  return slot;
}

std::uint64_t ticked_size(const std::vector<DuplicateSet>& sets, const TickedSet& ticked) {
  std::uint64_t total = 0;
  for (const DuplicateSet& set : sets) {
    for (const DuplicateFile& file : set.files) {
      if (ticked.contains(file.path)) total += file.size;
    }
  }
  return total;
}

void toggle_duplicate_pick(TickedSet& ticked, const std::vector<DuplicateFile>& files, const std::string& path) {
  if (ticked.erase(path) > 0) return;
  ticked.insert(path);
  bool copy_left = std::any_of(files.begin(), files.end(), [&](const DuplicateFile& f) { return !ticked.contains(f.path); });
  if (!copy_left) ticked.erase(path);
}

void keep_only_duplicate(TickedSet& ticked, const std::vector<DuplicateFile>& files, const std::string& path) {
  for (const DuplicateFile& file : files) {
    if (file.path == path) ticked.erase(file.path);
    else ticked.insert(file.path);
  }
}

void open_duplicates(AppState& state) {
  if (!state.current_project) {
    notice_post(state.activities,
                notice_info("duplicates", "Open a project first", "Duplicates are looked for in its folders."));
    return;
  }
  state.sheet = sheet::Duplicates{};
}

void start_duplicates_scan(AppState&, std::uint8_t scope) {
  DuplicatesSlot& slot = duplicates_slot();
  std::lock_guard lock(slot.lock);
  slot.state.scope = scope;
  slot.state.message = std::string(duplicates_scan_unavailable);
}

void recycle_ticked_duplicates(AppState& state) {
  std::vector<std::string> ids;
  {
    DuplicatesSlot& slot = duplicates_slot();
    std::lock_guard lock(slot.lock);
    const core::MediaProject* project =
        state.current_project ? core::find_project(state.library, *state.current_project) : nullptr;
    if (project) {
      for (const core::MediaFile& file : project->files) {
        if (slot.state.ticked.contains(file.path)) ids.push_back(file.id);
      }
    }
    slot.state = DuplicatesState{};
  }
  if (!ids.empty()) recycle_selected(state, ids);
  state.sheet = sheet::None{};
}

void duplicates_sheet_body(ui::kit::Ui& ui, AppState&, const DuplicateSets& sets, DuplicatesView& view) {
  const ui::Palette& c = ui::theme_colors(ui);
  if (view.no_project) {
    ui::text_label(ui, "Open a project first. Duplicates are looked for in its folders.", 14, c.text_dim);
    return;
  }
  if (view.message) ui::text_label(ui, *view.message, 14, c.text_dim);
  if (!sets) {
    if (ui::action_button(ui, ui::no_icon, "Find Duplicates", ui::ButtonLook::primary, true).clicked) {
      view.chosen_scope = 1;
    }
    return;
  }
  for (std::size_t index = 0; index < sets->size(); ++index) {
    for (const DuplicateFile& file : (*sets)[index].files) {
      bool ticked = view.ticked.contains(file.path);
      std::string label = core::decode_utf8_lossy(file.path) + " · " +
                          core::format_size(static_cast<std::int64_t>(file.size));
      if (ui::checkbox_row(ui, ticked, label).changed) view.toggles.emplace_back(index, file.path);
    }
    ui.add_space(10);
  }
}

void duplicates_sheet_footer(ui::kit::Ui& ui, AppState&, DuplicatesView& view) {
  const ui::Palette& c = ui::theme_colors(ui);
  ui.child(ui::kit::Direction::right_to_left, ui::kit::Vec2(ui.available_width(), 0), [&](ui::kit::Ui& row) {
    if (ui::action_button(row, ui::no_icon, "Move to Trash", ui::ButtonLook::danger, view.tick_count > 0).clicked) {
      view.recycle_pressed = true;
    }
    if (ui::action_button(row, ui::no_icon, "Close", ui::ButtonLook::secondary, true).clicked) view.close_requested = true;
    if (view.tick_count > 0) {
      ui::line_label(row,
                     core::format_count(view.tick_count, "file") + " · " +
                         core::format_size(static_cast<std::int64_t>(view.ticked_bytes)),
                     13, c.text_dim);
    }
  });
}

}  // namespace fotarium::app
