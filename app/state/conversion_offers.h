// The camera log conversions offered for converting videos by hand, as the conversions
// module last published them; the "Convert With" menu lists them.
#pragma once

#include <mutex>
#include <vector>

#include "core/conversions.h"

namespace fotarium::app {

struct ConversionOffers {
  std::mutex mutex;  // guards `profiles`
  std::vector<core::Profile> profiles;
};
ConversionOffers& conversion_offers();

// Copies under the lock; only switched-on conversions are kept.
std::vector<core::Profile> offered_conversions(ConversionOffers& offers);
void set_offered_conversions(ConversionOffers& offers, std::vector<core::Profile> profiles);

// The named sheet that converts videos: its first text is the conversion's id, the rest
// are the ids of the videos.
inline constexpr const char* convert_videos_sheet_id = "convert-videos";

}  // namespace fotarium::app
