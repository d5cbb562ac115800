// The selection of the library view: a set of file ids with a change stamp taken from one
// counter of the process, the focused file and the range anchor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fotarium::app {

struct AppState;

// The next stamp of the process-wide counter; every change of a selection takes one.
std::uint64_t next_selection_generation();

void clear_selection(AppState& state);
// Makes the file the only selected one, focused and the anchor of ranges.
void select_only(AppState& state, const std::string& file_id);
// Drops from the selection every id that `keep` refuses.
void prune_selection(AppState& state, const std::function<bool(const std::string&)>& keep);

}  // namespace fotarium::app
