#include "app/state/undo.h"

#include <cerrno>
#include <filesystem>
#include <unordered_set>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/renames.h"
#include "app/state/state_dates.h"
#include "core/scan/paths.h"
#include "platform/shell/copy_or_move.h"
#include "platform/shell/system_error_text.h"

namespace fotarium::app {

namespace fs = std::filesystem;

namespace {

void library_changed(AppState& state) { state.library_dirty_since = std::chrono::steady_clock::now(); }

// The desktop's record of a trashed item: "info/{name}.trashinfo" beside the Trash's
// "files" folder that holds it.
fs::path trash_info_of(const fs::path& trashed) {
  return trashed.parent_path().parent_path() / "info" / (trashed.filename().native() + ".trashinfo");
}

std::optional<UndoEntry> put_back_from_trash(AppState& state, std::string label, const RecycledFiles& change) {
  std::vector<std::string> restored, failures;
  for (const auto& [former, trashed] : change.items) {
    // Never over a file that took the name meanwhile: the rename refuses to replace.
    std::expected<void, int> moved = platform::shell::move_file(trashed, former);
    if (!moved) {
      if (moved.error() == EEXIST) {
        failures.push_back(fmt::format("{} is back already or another file has its name.", former));
      } else {
        failures.push_back(fmt::format(
            "{}: {}", former,
            platform::shell::system_error_text(platform::failure_code_from_errno(moved.error()))));
      }
      continue;
    }
    std::error_code ignored;
    fs::remove(trash_info_of(trashed), ignored);
    restored.push_back(former);
  }
  if (!restored.empty()) {
    std::unordered_set<std::string> back;
    for (const std::string& path : restored) back.insert(core::normalize_path_key(path));
    core::TakenFiles kept;
    for (const auto& [project, records] : change.records) {
      std::vector<core::MediaFile> coming;
      for (const core::MediaFile& record : records) {
        if (back.contains(core::normalize_path_key(record.path))) coming.push_back(record);
      }
      if (!coming.empty()) kept.emplace(project, std::move(coming));
    }
    core::put_files_back(state.library, kept, restored);
    library_changed(state);
  }
  if (!failures.empty()) {
    notice_post(state.activities, notice_error("restore", "Some files couldn’t be put back", failures.front()));
  }
  if (restored.empty()) return std::nullopt;
  return UndoEntry{std::move(label), RecycleAgain{std::move(restored)}};
}

}  // namespace

void push_undo(AppState& state, std::string label, UndoChange change) {
  state.undo_stack.push_back(UndoEntry{std::move(label), std::move(change)});
  state.redo_stack.clear();
  if (state.undo_stack.size() > undo_limit) state.undo_stack.erase(state.undo_stack.begin());
}

void undo(AppState& state) {
  if (state.undo_stack.empty()) return;
  UndoEntry entry = std::move(state.undo_stack.back());
  state.undo_stack.pop_back();
  if (std::optional<UndoEntry> inverse = apply_undo_entry(state, std::move(entry))) {
    state.redo_stack.push_back(std::move(*inverse));
  }
}

void redo(AppState& state) {
  if (state.redo_stack.empty()) return;
  UndoEntry entry = std::move(state.redo_stack.back());
  state.redo_stack.pop_back();
  if (std::optional<UndoEntry> inverse = apply_undo_entry(state, std::move(entry))) {
    state.undo_stack.push_back(std::move(*inverse));
  }
}

std::optional<UndoEntry> apply_undo_entry(AppState& state, UndoEntry entry) {
  if (auto* recycled = std::get_if<RecycledFiles>(&entry.change)) {
    return put_back_from_trash(state, std::move(entry.label), *recycled);
  }
  if (auto* again = std::get_if<RecycleAgain>(&entry.change)) {
    // The finished job records its own step, as any move to the Trash does.
    std::vector<fs::path> paths(again->paths.begin(), again->paths.end());
    fileops_queue_recycle(*state.file_jobs, std::move(paths));
    return std::nullopt;
  }
  if (auto* dates = std::get_if<FileDatesChange>(&entry.change)) {
    StateDatesTarget target(state);
    FileDatesChange inverse = undo_file_dates(target, *dates);
    return UndoEntry{std::move(entry.label), std::move(inverse)};
  }
  if (auto* renames = std::get_if<Renames>(&entry.change)) {
    return apply_renames(state, std::move(entry.label), *renames);
  }
  return std::nullopt;
}

}  // namespace fotarium::app
