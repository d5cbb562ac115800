// The sheets the toolbar's menus open (the dates and the Location Radius sheet), drawn while
// one of them is open until the window's sheet host routes them itself.
#pragma once

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui::kit {
class Context;
}

namespace fotarium::app::ui {

// Draws the dates or the Location Radius sheet when it is the open sheet; true when one of
// them was drawn. Lets go of the typed values of a sheet that is not open.
bool toolbar_sheet(kit::Context& ctx, AppState& state);

}  // namespace fotarium::app::ui
