// The Find Duplicates sheet as the sheet host draws it each frame: the shared search record
// read under its lock, the tick count and size worked out again only after the ticks
// changed, the user's ticks and keeps applied, and the record reset when the sheet closes.
#pragma once

#include <string>

#include "app/duplicates/duplicates.h"
#include "app/ui/kit/context.h"

namespace fotarium::app::ui {

// The current project's name, or none without one (no project, not found, or unnamed).
std::optional<std::string> duplicates_project_name(const AppState& state);
// Brings the record's cached count and size up to its change counter; true when worked out
// again.
bool refresh_duplicate_counts(DuplicatesState& record);
// Applies the body's reported ticks and keeps (sets beyond the result skipped) and raises
// the change counter once; nothing when nothing was reported.
void apply_duplicate_changes(DuplicatesState& record, const DuplicatesView& view);

// Draws the sheet for one frame and acts on it.
void duplicates_sheet_frame(AppState& state, kit::Context& ctx);

}  // namespace fotarium::app::ui
