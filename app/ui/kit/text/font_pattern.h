// What the program asks fontconfig for: a family at a weight, upright and at the normal width,
// with the configuration's substitutions and defaults applied.
#pragma once

#include <fontconfig/fontconfig.h>

namespace fotarium::app::ui::kit::text {

// A new pattern the caller destroys (FcPatternDestroy); `weight` is an FC_WEIGHT_* value.
FcPattern* family_pattern(const char* family, int weight);

}  // namespace fotarium::app::ui::kit::text
