// The Trash confirmation sheet: asks once more before chosen files (or the rejects) go to
// the Trash, with their count, total size and first paths. The sheet moves nothing itself:
// on confirmation it hands the ids to the state, which queues one Trash job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/state/sheet.h"
#include "app/ui/kit/context.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// What the sheet shows of its ids.
struct TrashSummary {
  std::vector<std::string> paths;  // the first six files' relative paths, in id order
  std::string first_name;          // the first file's name; empty when none is found
  std::size_t count = 0;           // ids naming a file of the current project
  std::uint64_t total_size = 0;    // with the partners the view folds into them
};

// Built afresh from the ids; `trash_sheet` keeps it in the sheet memo under "trash".
TrashSummary trash_summary(AppState& state, const std::vector<std::string>& ids);

// "Move 14 rejects to the Trash?", "Move “IMG_0042.JPG” to the Trash?", "Move 3 files to
// the Trash?".
std::string trash_sheet_title(const TrashSummary& summary, bool rejects);

// One frame of the sheet; closes at once when no id names a file any more. Enter does not
// press the danger button: only a click or the focused button's activation does.
void trash_sheet(AppState& state, kit::Context& ctx, const SharedIds& ids, std::size_t count, bool rejects);

}  // namespace ui
}  // namespace fotarium::app
