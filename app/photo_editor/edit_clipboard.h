// The photo edit clipboard: the edit settings copied from one photo, held for the run of the
// program (not saved), and pasting them, whole or in parts, onto other photos.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/recipe.h"

namespace fotarium::app {

struct AppState;

// A copy of the recipe held, or none when nothing was copied. Any thread.
std::optional<core::Recipe> edit_clipboard_get();
// Holds a copy of `recipe`; none empties the clipboard. Any thread.
void edit_clipboard_put(std::optional<core::Recipe> recipe);

// Copies the edit settings of a file of the current project that has them; nothing for
// another file.
void copy_edit_settings(AppState& state, const std::string& file_id);

// Pastes the copied settings onto the photos of the current project among `file_ids`: each
// gets its own recipe (or a fresh one) with the groups given by index (the copied recipe's
// edited groups when none are given) and, with `geometry`, crop, rotation and flips, taken
// from the copied recipe; all as one undo step "Paste Edit Settings". Nothing happens when
// the clipboard is empty.
void paste_edit_settings(AppState& state, const std::vector<std::string>& file_ids,
                         const std::optional<std::vector<std::size_t>>& groups, bool geometry);

}  // namespace fotarium::app
