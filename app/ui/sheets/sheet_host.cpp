#include "app/ui/sheets/sheet_host.h"

namespace fotarium::app::ui {

NamedSheetRoute route_named_sheet(std::string_view, std::size_t) { return NamedSheetRoute::unknown; }

SheetParams settings_sheet_params() { return {}; }

void draw_sheets(AppState&, kit::Context&, const SheetHostHooks&) {}

void draw_sheets(AppState& state, kit::Context& ctx) { draw_sheets(state, ctx, SheetHostHooks{}); }

}  // namespace fotarium::app::ui
