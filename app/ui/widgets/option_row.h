// One option of a settings list or sheet: title and explanation on the left, the control that
// changes the option at the right edge.
#pragma once

#include <functional>
#include <string_view>

#include "app/ui/widgets/labels.h"

namespace fotarium::app::ui {

// `control_width`: the room kept for the control beside the text (120 pt unless a wider
// control needs more).
void option_row(Ui& ui, std::string_view title, std::string_view description, const std::function<void(Ui&)>& control,
                float control_width = 120);

}  // namespace fotarium::app::ui
