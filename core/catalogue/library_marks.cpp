// What the user says about files: ratings and flags (with the sidecar writes they call
// for), marked and favourite states, and photo edit recipes. Each operation hands back
// the previous values of the files it changed, for undo, and changes only `revision`
// (marking also `marked_revision`).
#include "core/catalogue/library_marks.h"

#include <algorithm>
#include <unordered_set>

#include "core/catalogue/chosen_ids.h"
#include "core/catalogue/library.h"
#include "core/recipe.h"
#include "core/scan/kinds.h"

namespace fotarium::core {

namespace {

std::unexpected<std::string> missing_project() { return std::unexpected(std::string(project_not_found)); }

// Stores the mark on a file whose current mark differs, recording what it replaces.
void store_mark(MediaFile& file, const FileMark& mark, MarkChangeResult& result) {
  FileMark current{file.rating, file.flag};
  if (current == mark) return;
  result.previous.insert_or_assign(file.id, current);
  file.rating = mark.rating;
  file.flag = mark.flag;
  // RAW files carry their marks in an XMP sidecar as well, which the caller writes.
  if (is_raw_extension(file.extension)) result.sidecars.push_back({file.path, mark.rating, mark.flag});
}

// Sets a boolean state of the chosen files; `state_for` gives each file's new state.
template <class Member, class StateFor>
FlagStates set_states(Library& library, MediaProject& project, Member member, StateFor state_for) {
  FlagStates previous;
  for (MediaFile& file : project.files) {
    std::optional<bool> wanted = state_for(file);
    if (!wanted || file.*member == *wanted) continue;
    previous.insert_or_assign(file.id, file.*member);
    file.*member = *wanted;
  }
  if (!previous.empty()) note_change(library);
  return previous;
}

std::optional<bool> state_in(const FlagStates& states, const MediaFile& file) {
  auto found = states.find(file.id);
  if (found == states.end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::expected<MarkChangeResult, std::string> project_apply_mark(Library& library, std::string_view project_id,
                                                                const std::vector<std::string>& file_ids,
                                                                bool rating_mode, std::uint8_t value) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  ChosenIds chosen(file_ids);
  MarkChangeResult result;
  for (MediaFile& file : project->files) {
    // Only pictures are rated and flagged.
    if (file.kind != MediaKind::Image || !chosen.contains(file.id)) continue;
    FileMark mark{file.rating, file.flag};
    if (rating_mode) {
      mark.rating = value >= 1 && value <= 5 ? std::optional<std::uint8_t>(value) : std::nullopt;
    } else if (value == 0) {
      mark.flag = Flag::Pick;
    } else if (value == 1) {
      mark.flag = Flag::Reject;
    } else {
      mark.flag = std::nullopt;
    }
    store_mark(file, mark, result);
  }
  if (!result.previous.empty()) note_change(library);
  return result;
}

std::expected<MarkChangeResult, std::string> project_restore_marks(
    Library& library, std::string_view project_id, const std::unordered_map<std::string, FileMark>& marks) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  MarkChangeResult result;
  for (MediaFile& file : project->files) {
    auto restored = marks.find(file.id);
    if (restored != marks.end()) store_mark(file, restored->second, result);
  }
  if (!result.previous.empty()) note_change(library);
  return result;
}

std::expected<FlagStates, std::string> project_set_marked(Library& library, std::string_view project_id,
                                                         const std::vector<std::string>& file_ids, bool marked,
                                                         const FilePositions* positions) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  FlagStates previous;
  auto indexed = [&](const std::string& id) -> MediaFile* {
    auto found = positions->find(id);
    if (found == positions->end() || found->second >= project->files.size()) return nullptr;
    MediaFile& file = project->files[found->second];
    return file.id == id ? &file : nullptr;
  };
  if (positions && std::ranges::all_of(file_ids, [&](const std::string& id) { return indexed(id) != nullptr; })) {
    for (const std::string& id : file_ids) {
      MediaFile& file = *indexed(id);
      if (file.marked == marked) continue;
      previous.insert_or_assign(file.id, file.marked);
      file.marked = marked;
    }
    if (!previous.empty()) note_change(library);
  } else {
    ChosenIds chosen(file_ids);
    previous = set_states(library, *project, &MediaFile::marked, [&](const MediaFile& file) {
      return chosen.contains(file.id) ? std::optional<bool>(marked) : std::nullopt;
    });
  }
  if (!previous.empty()) ++library.marked_revision;
  return previous;
}

std::expected<FlagStates, std::string> project_clear_marks(Library& library, std::string_view project_id) {
  const MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  std::vector<std::string> marked;
  for (const MediaFile& file : project->files) {
    if (file.marked) marked.push_back(file.id);
  }
  return project_set_marked(library, project_id, marked, false);
}

std::expected<FlagStates, std::string> project_restore_marked(Library& library, std::string_view project_id,
                                                             const FlagStates& states) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  FlagStates previous = set_states(library, *project, &MediaFile::marked,
                                   [&](const MediaFile& file) { return state_in(states, file); });
  if (!previous.empty()) ++library.marked_revision;
  return previous;
}

std::expected<FlagStates, std::string> project_set_favorite(Library& library, std::string_view project_id,
                                                           const std::vector<std::string>& file_ids,
                                                           bool favorite) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  ChosenIds chosen(file_ids);
  return set_states(library, *project, &MediaFile::favorite, [&](const MediaFile& file) {
    return chosen.contains(file.id) ? std::optional<bool>(favorite) : std::nullopt;
  });
}

std::expected<FlagStates, std::string> project_restore_favorites(Library& library, std::string_view project_id,
                                                                const FlagStates& states) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  return set_states(library, *project, &MediaFile::favorite,
                    [&](const MediaFile& file) { return state_in(states, file); });
}

std::expected<RecipeChanges, std::string> project_set_edits(Library& library, std::string_view project_id,
                                                           const RecipeChanges& recipes) {
  MediaProject* project = find_project(library, project_id);
  if (project == nullptr) return missing_project();
  RecipeChanges previous;
  for (MediaFile& file : project->files) {
    auto given = recipes.find(file.id);
    if (given == recipes.end()) continue;
    // A recipe that leaves the picture as it is counts as no edit at all.
    std::optional<Json> recipe;
    if (given->second && recipe_has_visible_edits(*given->second)) recipe = recipe_with_defaults(*given->second);
    if (file.image_edit == recipe) continue;
    previous.insert_or_assign(file.id, std::move(file.image_edit));
    file.image_edit = std::move(recipe);
  }
  if (!previous.empty()) note_change(library);
  return previous;
}

}  // namespace fotarium::core
