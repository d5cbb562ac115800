#include "app/state/library_edits.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/state/folder_watch.h"
#include "core/scan/kinds.h"
#include "core/scan/paths.h"
#include "core/scan/xmp.h"

namespace fotarium::app {

namespace {

// The current project's id while the library still holds that project.
const std::string* current_project_id(const AppState& state) {
  if (!state.current_project || !core::find_project(state.library, *state.current_project)) return nullptr;
  return &*state.current_project;
}

// The ids with the RAW files that the view stacks behind their pictures.
std::vector<std::string> with_stacked_partners(AppState& state, const std::vector<std::string>& file_ids) {
  std::shared_ptr<const ViewFiles> view = current_view_files(state);
  if (!view) return file_ids;
  return core::resolve_ids_to_files(file_ids, view->evaluation.raw_pairs);
}

}  // namespace

void set_mark(AppState& state, const std::vector<std::string>& file_ids, bool mark) {
  const std::string* project = current_project_id(state);
  if (!project) return;
  // The index is the current project's while its key matches the library's structure.
  bool indexed = state.file_index_key && state.file_index_key->first == state.library.structure_revision &&
                 state.file_index_key->second == *project;
  std::uint64_t revision = state.library.revision;
  auto previous = core::project_set_marked(state.library, *project, file_ids, mark, indexed ? &state.file_index : nullptr);
  if (!previous || previous->empty()) return;
  // Every changed file went to `mark`: the marked count moves by their number.
  std::optional<ProjectSummaryCache>& summary = state.project_summary_cache;
  if (summary && summary->edit_revision == revision && summary->project == *project) {
    summary->summary.marked = mark ? summary->summary.marked + previous->size() : summary->summary.marked - previous->size();
    summary->edit_revision = state.library.revision;
  }
  push_undo(state, mark ? "Mark" : "Unmark", MarkValues{*project, std::move(*previous)});
  mark_library_dirty(state);
}

void toggle_mark(AppState& state, const std::vector<std::string>& file_ids) {
  bool all_marked = std::ranges::all_of(file_ids, [&](const std::string& id) {
    const core::MediaFile* file = current_project_file(state, id);
    return file && file->marked;
  });
  set_mark(state, file_ids, !all_marked);
}

void unmark_all(AppState& state) {
  const std::string* project = current_project_id(state);
  if (!project) return;
  auto previous = core::project_clear_marks(state.library, *project);
  if (!previous || previous->empty()) return;
  push_undo(state, "Unmark All", MarkValues{*project, std::move(*previous)});
  mark_library_dirty(state);
}

void toggle_favorite(AppState& state, const std::vector<std::string>& file_ids) {
  const std::string* project = current_project_id(state);
  if (!project) return;
  bool favorite = std::ranges::any_of(file_ids, [&](const std::string& id) {
    const core::MediaFile* file = current_project_file(state, id);
    return !file || !file->favorite;
  });
  std::vector<std::string> ids = with_stacked_partners(state, file_ids);
  auto previous = core::project_set_favorite(state.library, *project, ids, favorite);
  if (!previous || previous->empty()) return;
  push_undo(state, favorite ? "Favorite" : "Unfavorite", FavoriteValues{*project, std::move(*previous)});
  mark_library_dirty(state);
}

std::string rating_or_flag_label(bool rating, std::uint8_t value) {
  if (rating) {
    if (value == 0) return "Clear Rating";
    if (value == 1) return "Rate 1 Star";
    return fmt::format("Rate {} Stars", value);
  }
  if (value == 0) return "Pick";
  if (value == 1) return "Reject";
  return "Clear Flag";
}

void set_rating_or_flag(AppState& state, const std::vector<std::string>& file_ids, bool rating, std::uint8_t value) {
  const std::string* project = current_project_id(state);
  if (!project || value > (rating ? 5 : 2)) return;
  std::vector<std::string> kept;
  std::vector<core::FileMark> marks;
  for (const std::string& id : file_ids) {
    const core::MediaFile* file = current_project_file(state, id);
    if (!file || file->kind != core::MediaKind::Image) continue;
    kept.push_back(id);
    marks.push_back(core::FileMark{file->rating, file->flag});
  }
  if (kept.empty()) return;

  if (rating) {
    auto has = [&](std::uint8_t stars) {
      return [stars](const core::FileMark& mark) { return mark.rating == stars; };
    };
    // The rating every picture already has is taken back.
    if (value != 0 && std::ranges::all_of(marks, has(value))) value = 0;
    bool changes = value == 0 ? std::ranges::any_of(marks, [](const core::FileMark& m) { return m.rating.has_value(); })
                              : !std::ranges::all_of(marks, has(value));
    if (!changes) return;
  } else {
    std::optional<core::Flag> wanted;
    if (value == 0) wanted = core::Flag::Pick;
    if (value == 1) wanted = core::Flag::Reject;
    if (std::ranges::all_of(marks, [&](const core::FileMark& m) { return m.flag == wanted; })) return;
  }

  std::vector<std::string> ids = with_stacked_partners(state, kept);
  auto changed = core::project_apply_mark(state.library, *project, ids, rating, value);
  if (!changed || changed->previous.empty()) return;
  write_xmp_sidecars(state, changed->sidecars);
  push_undo(state, rating_or_flag_label(rating, value), RatingValues{*project, std::move(changed->previous)});
  mark_library_dirty(state);
}

void write_xmp_sidecars(AppState& state, const std::vector<core::SidecarRequest>& writes) {
  if (!state.settings.cull.xmp_sidecars || writes.empty()) return;
  std::vector<std::filesystem::path> raw_files;
  for (const core::SidecarRequest& write : writes) raw_files.emplace_back(write.path);
  mute_sidecar_writes(state, raw_files);
  for (const core::SidecarRequest& write : writes) {
    auto written = core::write_xmp_sidecar(write.path, core::FileMark{write.rating, write.flag});
    if (!written) notice_post(state.activities, notice_error("xmp", "XMP sidecar not saved", written.error()));
  }
}

void apply_file_edits(AppState& state, core::RecipeChanges edits, std::string label) {
  const std::string* project = current_project_id(state);
  if (!project) return;
  auto previous = core::project_set_edits(state.library, *project, edits);
  if (!previous || previous->empty()) return;
  push_undo(state, std::move(label), EditRecipes{*project, std::move(*previous)});
  mark_library_dirty(state);
}

void folder_add_or_remove_files(AppState& state, std::string_view folder_id, const std::vector<std::string>& file_ids,
                                bool add) {
  const std::string* project = current_project_id(state);
  if (!project) return;
  std::vector<std::string> ids = with_stacked_partners(state, file_ids);
  auto previous = core::folder_change_members(state.library, *project, ids, folder_id, add);
  if (!previous || previous->empty()) return;
  push_undo(state, add ? "Add to Folder" : "Remove from Folder", FolderChanges{*project, {}, std::move(*previous)});
  mark_library_dirty(state);
}

std::expected<void, std::string> save_folder(AppState& state, core::VirtualFolder spec, bool add_selection) {
  if (!state.current_project) return std::unexpected("Open a project first.");
  const std::string project = *state.current_project;
  const core::MediaProject* record = core::find_project(state.library, project);
  bool is_new = !record || std::ranges::none_of(record->folders, [&](const core::VirtualFolder& folder) {
    return folder.id == spec.id;
  });
  std::string id = spec.id;
  bool manual = spec.type == core::FolderType::Manual;
  auto created = core::project_create_folder(state.library, project, std::move(spec));
  if (!created) return std::unexpected(created.error());
  mark_library_dirty(state);
  if (!is_new) return {};
  std::vector<std::string> selected = add_selection && manual ? selected_files(state) : std::vector<std::string>{};
  if (!selected.empty()) {
    folder_add_or_remove_files(state, id, selected, true);
  } else {
    set_collection(state, Collection{Collection::Kind::folder, id});
  }
  return {};
}

void delete_folder(AppState& state, std::string_view folder_id) {
  const std::string* project = current_project_id(state);
  if (!project) return;
  auto deletion = core::project_delete_folder(state.library, *project, folder_id);
  if (!deletion) return;
  bool shown = state.collection.kind == Collection::Kind::folder &&
               std::ranges::any_of(deletion->folders,
                                   [&](const core::VirtualFolder& folder) { return folder.id == state.collection.text; });
  if (shown) set_collection(state, Collection{});
  // An empty folder changes no file, yet deleting it is a step the user can take back.
  push_undo(state, "Delete Folder",
            FolderChanges{*project, std::move(deletion->folders), std::move(deletion->memberships)});
  mark_library_dirty(state);
}

void set_virtual_folder_excluded(AppState& state, std::string_view folder_id, bool excluded) {
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  auto found = std::ranges::find_if(project->folders,
                                    [&](const core::VirtualFolder& folder) { return folder.id == folder_id; });
  if (found == project->folders.end()) return;
  core::VirtualFolder spec = *found;
  spec.excluded = excluded;
  (void)save_folder(state, std::move(spec), false);
}

void set_folder_excluded(AppState& state, std::string_view relative_path, bool exclude) {
  const core::MediaProject* project = current_project(state);
  if (!project) return;
  std::string id = project->id;
  std::string folder = std::string(core::without_trailing_separators(project->path)) + "/" + std::string(relative_path);
  auto changed = core::project_set_folder_excluded(state.library, id, folder, exclude);
  if (!changed) {
    notice_post(state.activities, notice_error("exclude", "The folder couldn’t be changed", changed.error()));
    return;
  }
  mark_library_dirty(state);
  // The next poll hands the watcher the new exclusions.
  state.watched_roots.clear();
  request_scan(state, id);
}

void library_add_new_file(AppState& state, const std::filesystem::path& path) {
  std::optional<core::FileFacts> facts = core::file_facts(path);
  if (!facts) return;
  // A refusal (a project's file limit, say) leaves the file for the next scan to find.
  (void)core::project_add_files(state.library, path.native(), path.native(), false, *facts, true);
  mark_library_dirty(state);
}

void refresh_projects_for_paths(AppState& state, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) metadata_cache_forget(state.metadata, path);
  std::vector<std::string> ids;
  for (const core::MediaProject& project : state.library.projects) {
    if (std::ranges::any_of(paths, [&](const std::string& path) { return core::path_is_inside(project.path, path); })) {
      ids.push_back(project.id);
    }
  }
  for (const std::string& id : ids) request_scan(state, id);
  mark_library_dirty(state);
}

void new_edit_from_project(AppState& state) {
  const core::MediaProject* project = current_project(state);
  if (!project) {
    editor_open_project(state.video_editor, standalone_edit_project, untitled_edit_name, state.repaint);
    state.video_editor.project_folder.reset();
    return;
  }
  std::string folder = project->path;
  editor_open_project(state.video_editor, project->id, project->name, state.repaint);
  state.video_editor.project_folder = std::move(folder);
}

}  // namespace fotarium::app
