// The after-upload options as the window changes them: stored in the settings, which are
// then written by the debounced save.
#pragma once

#include <string_view>

#include "core/upload_options.h"

namespace fotarium::app {

struct AppState;

// Stores one page kind's options under "uploadOptions" and marks the settings changed.
void set_upload_move_option(AppState& state, std::string_view kind, const core::TypeOptions& options);

}  // namespace fotarium::app
