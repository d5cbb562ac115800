// The automation commands of 360° photos (make-360-photo, viewer-look) and the viewer's
// copy-area selection (preview-select-area).
#pragma once

#include <vector>

#include "app/automation/runner.h"

namespace fotarium::app {

// make-360-photo, then viewer-look.
std::vector<AutomationCommand> panorama_commands();

// preview-select-area.
std::vector<AutomationCommand> copy_area_commands();

}  // namespace fotarium::app
