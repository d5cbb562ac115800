// The main window's frames from the start to the close: the two looks built, the look chosen
// each frame from the desktop's preference, and the screen's areas drawn.
#pragma once

#include <functional>

#include "app/window.h"

namespace fotarium::app {

// Runs frames until the window is closed and `may_close` (when set) agrees.
void run_main_window(Window& window, const std::function<bool()>& may_close = {});

}  // namespace fotarium::app
