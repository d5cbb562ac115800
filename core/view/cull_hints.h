// Cull hints: photos that look blurry, because their sharpness lies far below the
// middle sharpness of their project's photos.
#pragma once

#include <optional>
#include <span>

namespace fotarium::core {

// The middle of the values, or none for fewer than 12 (too few photos to say what is
// usual for the project). The values are ordered by the IEEE total order (negative
// values first, not-a-number at the ends by sign) and the one at index count / 2 is
// taken: the upper of the two middle values for an even count.
std::optional<double> median_when_enough(std::span<const double> values);

}  // namespace fotarium::core
