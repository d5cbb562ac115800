#include "app/state/undo.h"

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <unordered_set>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/library_edits.h"
#include "app/state/renames.h"
#include "app/state/state_dates.h"
#include "core/scan/paths.h"
#include "platform/shell/copy_or_move.h"
#include "platform/shell/system_error_text.h"
#include "platform/shell/trash.h"

namespace fotarium::app {

namespace fs = std::filesystem;

namespace {

void library_changed(AppState& state) { state.library_dirty_since = std::chrono::steady_clock::now(); }

// The desktop's record of a trashed item: "info/{name}.trashinfo" beside the Trash's
// "files" folder that holds it.
fs::path trash_info_of(const fs::path& trashed) {
  return trashed.parent_path().parent_path() / "info" / (trashed.filename().native() + ".trashinfo");
}

std::string move_failure_text(const std::string& path, int error) {
  if (error == EEXIST) return fmt::format("{} is back already or another file has its name.", path);
  return fmt::format("{}: {}", path,
                     platform::shell::system_error_text(platform::failure_code_from_errno(error)));
}

// Renames a trashed item back to its former path, never over a file that took the name
// meanwhile, and drops the desktop's record of it.
std::expected<void, int> take_out_of_trash(const fs::path& trashed, const fs::path& former) {
  std::expected<void, int> moved = platform::shell::move_file(trashed, former);
  if (!moved) return moved;
  std::error_code ignored;
  fs::remove(trash_info_of(trashed), ignored);
  return {};
}

std::optional<UndoEntry> put_back_from_trash(AppState& state, std::string label, const RecycledFiles& change) {
  std::vector<std::string> restored, failures;
  for (const auto& [former, trashed] : change.items) {
    std::expected<void, int> moved = take_out_of_trash(trashed, former);
    if (!moved) {
      failures.push_back(move_failure_text(former, moved.error()));
      continue;
    }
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

// Each rewritten file goes to the Trash and its earlier version comes back in its place.
std::optional<UndoEntry> put_back_replaced(AppState& state, std::string label, const ReplacedFiles& change) {
  std::vector<std::pair<std::string, std::string>> reverse;
  std::vector<std::string> changed;
  for (const auto& [path, earlier] : change.items) {
    auto recycled = platform::shell::recycle_path(path);
    if (!recycled) {
      notice_post(state.activities, notice_error("undo", "Couldn’t put the file back", recycled.error()));
      continue;
    }
    std::expected<void, int> back = take_out_of_trash(earlier, path);
    if (!back) {
      // The rewritten version returns, so the path is never left empty.
      if (recycled->recycled_to) (void)take_out_of_trash(*recycled->recycled_to, path);
      notice_post(state.activities, notice_error("undo", "Couldn’t put the file back",
                                                 move_failure_text(path, back.error())));
      continue;
    }
    if (recycled->recycled_to) reverse.emplace_back(path, recycled->recycled_to->native());
    changed.push_back(path);
  }
  if (!changed.empty()) {
    if (state.privacy_cache_forget) state.privacy_cache_forget(changed);
    refresh_projects_for_paths(state, changed);
  }
  if (reverse.empty()) return std::nullopt;
  return UndoEntry{std::move(label), ReplacedFiles{std::move(reverse)}};
}

// Deletes the folders again, with their sub-folders; the view stays where it is.
FolderChanges delete_again(AppState& state, const FoldersRestored& restored) {
  FolderChanges change{restored.project_id, {}, {}};
  for (const std::string& id : restored.folder_ids) {
    auto deletion = core::project_delete_folder(state.library, restored.project_id, id);
    if (!deletion) continue;
    std::ranges::move(deletion->folders, std::back_inserter(change.deleted));
    for (auto& [file, folders] : deletion->memberships) change.memberships.insert_or_assign(file, std::move(folders));
  }
  return change;
}

std::optional<UndoChange> apply_catalogue_change(AppState& state, UndoChange& change) {
  core::Library& library = state.library;
  if (auto* ratings = std::get_if<RatingValues>(&change)) {
    auto restored = core::project_restore_marks(library, ratings->project_id, ratings->previous);
    if (!restored) return std::nullopt;
    write_xmp_sidecars(state, restored->sidecars);
    return RatingValues{ratings->project_id, std::move(restored->previous)};
  }
  if (auto* favorites = std::get_if<FavoriteValues>(&change)) {
    auto restored = core::project_restore_favorites(library, favorites->project_id, favorites->previous);
    if (!restored) return std::nullopt;
    return FavoriteValues{favorites->project_id, std::move(*restored)};
  }
  if (auto* marks = std::get_if<MarkValues>(&change)) {
    auto restored = core::project_restore_marked(library, marks->project_id, marks->previous);
    if (!restored) return std::nullopt;
    return MarkValues{marks->project_id, std::move(*restored)};
  }
  if (auto* recipes = std::get_if<EditRecipes>(&change)) {
    auto restored = core::project_set_edits(library, recipes->project_id, recipes->previous);
    if (!restored) return std::nullopt;
    return EditRecipes{recipes->project_id, std::move(*restored)};
  }
  if (auto* folders = std::get_if<FolderChanges>(&change)) {
    if (folders->deleted.empty()) {
      auto restored = core::project_restore_memberships(library, folders->project_id, folders->memberships);
      if (!restored) return std::nullopt;
      return FolderChanges{folders->project_id, {}, std::move(*restored)};
    }
    if (!core::project_put_back_folders(library, folders->project_id, folders->deleted)) return std::nullopt;
    if (!core::project_restore_memberships(library, folders->project_id, folders->memberships)) {
      // The folders are back even so; their members are what could not follow.
      mark_library_dirty(state);
      return std::nullopt;
    }
    FoldersRestored restored{folders->project_id, {}};
    for (const core::VirtualFolder& folder : folders->deleted) restored.folder_ids.push_back(folder.id);
    return restored;
  }
  if (auto* restored = std::get_if<FoldersRestored>(&change)) return delete_again(state, *restored);
  return std::nullopt;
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
    library_changed(state);
    if (inverse.empty()) return std::nullopt;
    return UndoEntry{std::move(entry.label), std::move(inverse)};
  }
  if (auto* renames = std::get_if<Renames>(&entry.change)) {
    return apply_renames(state, std::move(entry.label), *renames);
  }
  if (auto* replaced = std::get_if<ReplacedFiles>(&entry.change)) {
    return put_back_replaced(state, std::move(entry.label), *replaced);
  }
  std::optional<UndoChange> inverse = apply_catalogue_change(state, entry.change);
  if (!inverse) return std::nullopt;
  library_changed(state);
  return UndoEntry{std::move(entry.label), std::move(*inverse)};
}

}  // namespace fotarium::app
