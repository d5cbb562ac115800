#include "app/ui/sheets/file_sheets.h"

#include <variant>

#include "app/state/app_state.h"
#include "app/ui/sheets/rename.h"
#include "app/ui/sheets/transfer.h"
#include "app/ui/sheets/trash.h"

namespace fotarium::app::ui {

bool file_sheets(AppState& state, kit::Context& ctx) {
  // What a sheet derived from its inputs lives only while some sheet is open.
  if (!sheet_open(state.sheet)) state.sheet_memo.clear();
  // A copy: the sheet may replace the value while it draws.
  const Sheet open = state.sheet;
  auto length = [](const SharedIds& ids) { return ids ? ids->size() : 0; };
  if (const auto* trash = std::get_if<sheet::TrashFiles>(&open)) {
    trash_sheet(state, ctx, trash->ids, length(trash->ids), false);
  } else if (const auto* rejects = std::get_if<sheet::TrashRejects>(&open)) {
    trash_sheet(state, ctx, rejects->ids, length(rejects->ids), true);
  } else if (const auto* transfer = std::get_if<sheet::Transfer>(&open)) {
    transfer_sheet(state, ctx, transfer->ids, length(transfer->ids), transfer->move);
  } else if (const auto* rename = std::get_if<sheet::Rename>(&open)) {
    rename_sheet(state, ctx, rename->file_id);
  } else {
    return false;
  }
  return true;
}

}  // namespace fotarium::app::ui
