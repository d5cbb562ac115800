// The virtual-folder editor sheet, drawn by the sheet host while the open sheet is
// "virtual-folder".
#pragma once

#include "app/ui/kit/context.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// One frame of the sheet: draws the editor in the slot and acts on its buttons. With no
// editor in the slot the sheet closes.
void virtual_folder_sheet(AppState& state, kit::Context& ctx);

}  // namespace ui
}  // namespace fotarium::app
