// The library view's own undo history: steps of the catalogue and of the user's files made
// from the window. Applying a step gives the step that reverses it, which goes onto the
// other stack, so every step only knows how to put back what it describes. Only the
// window's thread uses the history; it is not saved.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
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
// Files renamed in their folders, each (path before, path after).
struct Renames {
  std::vector<std::pair<std::string, std::string>> items;
};
using UndoChange = std::variant<RecycledFiles, RecycleAgain, FileDatesChange, Renames>;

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
