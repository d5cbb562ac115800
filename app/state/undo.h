// The library view's own undo history: steps of the catalogue and of the user's files made
// from the window. Applying a step gives the step that reverses it, which goes onto the
// other stack, so every step only knows how to put back what it describes. Only the
// window's thread uses the history; it is not saved.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "app/filedates/apply_dates.h"
#include "core/catalogue/library.h"

namespace fotarium::app {

struct AppState;

// Files moved to the Trash, each (former path, where the Trash keeps it), and the
// catalogue records that left with them.
struct RecycledFiles {
  std::vector<std::pair<std::string, std::string>> items;
  core::TakenFiles records;
};
// Files put back from the Trash; redoing sends them there again.
struct RecycleAgain {
  std::vector<std::string> paths;
};
// Previous ratings and flags of files of a project; putting them back also rewrites the
// sidecars of RAW files.
struct RatingValues {
  std::string project_id;
  std::unordered_map<std::string, core::FileMark> previous;
};
// Previous favourite states of files of a project.
struct FavoriteValues {
  std::string project_id;
  core::FlagStates previous;
};
// Previous marked states of files of a project.
struct MarkValues {
  std::string project_id;
  core::FlagStates previous;
};
// Previous photo edit recipes of files of a project (none: the file had no edit).
struct EditRecipes {
  std::string project_id;
  core::RecipeChanges previous;
};
// Virtual folders that were deleted (none for a change of members only) and the previous
// folder ids of the files whose memberships changed.
struct FolderChanges {
  std::string project_id;
  std::vector<core::VirtualFolder> deleted;
  core::MembershipMap memberships;
};
// Folders that were put back; redoing deletes them again.
struct FoldersRestored {
  std::string project_id;
  std::vector<std::string> folder_ids;
};
// Files rewritten in place, each (path, where the Trash keeps its earlier version).
struct ReplacedFiles {
  std::vector<std::pair<std::string, std::string>> items;
};
// Files renamed in their folders, each (path before, path after).
struct Renames {
  std::vector<std::pair<std::string, std::string>> items;
};
using UndoChange = std::variant<RecycledFiles, RecycleAgain, FileDatesChange, RatingValues, FavoriteValues,
                                MarkValues, EditRecipes, FolderChanges, FoldersRestored, ReplacedFiles, Renames>;

struct UndoEntry {
  std::string label;
  UndoChange change;
};

inline constexpr std::size_t undo_limit = 200;
inline constexpr const char* move_to_trash_label = "Move to Trash";

// A new step: the redo stack empties, and the oldest step goes beyond the limit.
void push_undo(AppState& state, std::string label, UndoChange change);
// The newest step undone (redone); its reverse goes onto the other stack. Nothing when
// the stack is empty.
void undo(AppState& state);
void redo(AppState& state);
// Applies the step and gives the step that reverses it, if any.
std::optional<UndoEntry> apply_undo_entry(AppState& state, UndoEntry entry);

}  // namespace fotarium::app
