#include "app/ui/toolbar/toolbar_sheets.h"

#include "app/state/app_state.h"
#include "app/state/sheet.h"
#include "app/ui/sheets/dates.h"
#include "app/ui/sheets/radius.h"
#include "app/ui/toolbar/toolbar_menus.h"

namespace fotarium::app::ui {

bool toolbar_sheet(kit::Context& ctx, AppState& state) {
  const auto* dates = std::get_if<sheet::Dates>(&state.sheet);
  bool radius = named_sheet_open(state.sheet, radius_sheet_id);
  if (!dates) dates_form_slot().reset();
  if (!radius) radius_text_slot().reset();
  if (dates) dates_sheet(state, ctx, dates->range);
  else if (radius) radius_sheet(state, ctx);
  return dates || radius;
}

}  // namespace fotarium::app::ui
