// The "Paste Edit Settings" sheet: the adjustment groups that hold edits in the copied edit
// settings, each with a switch, and one for crop and orientation, so that only the parts
// switched on are pasted onto the target photos.
//
// The choice is remembered on the window's thread for the run of the program, also after
// the sheet closes, and offered again the next time it opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/widgets/labels.h"
#include "core/recipe.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

inline constexpr std::string_view paste_edits_sheet_id = "paste-edits";

struct PasteEditsChoice {
  std::vector<std::string> groups;  // group keys, in the order they were switched on
  bool geometry = false;            // crop, rotation and flips too
};

std::optional<PasteEditsChoice>& paste_edits_choice_slot();

// Every group that holds edits in the copied recipe, in group order; geometry off.
PasteEditsChoice paste_edits_default_choice(const core::Recipe& copied);
// Switching a group's row: every occurrence of its key leaves the list, and it comes back
// at the end when switched on.
void paste_edits_switch(PasteEditsChoice& choice, std::string_view key, bool on);
// The chosen keys as group indices, in the list's order; keys of no group are passed over.
std::vector<std::size_t> paste_edits_group_indices(const PasteEditsChoice& choice);

void paste_edits_body(Ui& ui, float sheet_width, const core::Recipe& copied, PasteEditsChoice& choice,
                      const ThemeColors& colors);

// One frame of the sheet for its target file ids: closes at once when nothing is copied;
// "Paste" pastes the chosen parts and closes; "Cancel", Escape and the backdrop close.
void paste_edits_sheet(AppState& state, kit::Context& ctx, const std::vector<std::string>& file_ids);

}  // namespace fotarium::app::ui
