// The sheets that act on library files on disk (Trash, Copy or Move To, Rename), routed
// from the open `Sheet` value.
#pragma once

#include "app/ui/kit/context.h"

namespace fotarium::app {

struct AppState;

namespace ui {

// Draws the open sheet when it is one of these three; whether it was.
bool file_sheets(AppState& state, kit::Context& ctx);

}  // namespace ui
}  // namespace fotarium::app
