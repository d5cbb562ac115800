// A photo's short line of facts for the viewer's subtitle: when it was taken, the exposure
// and the camera, from the catalogue and the metadata cache.
#pragma once

#include <string>

#include "core/catalogue/model.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// The capture time, the exposure and the camera joined with " · ", each only when known
// and not empty; empty when none is. Asks for the file's details when they are not cached.
std::string photo_summary_line(AppState& state, const core::MediaFile& file);

}  // namespace fotarium::app::ui
