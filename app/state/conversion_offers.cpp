#include "app/state/conversion_offers.h"

#include <algorithm>

namespace fotarium::app {

ConversionOffers& conversion_offers() {
  static ConversionOffers offers;
  return offers;
}

std::vector<core::Profile> offered_conversions(ConversionOffers& offers) {
  std::lock_guard lock(offers.mutex);
  std::vector<core::Profile> profiles;
  std::ranges::copy_if(offers.profiles, std::back_inserter(profiles), &core::Profile::enabled);
  return profiles;
}

void set_offered_conversions(ConversionOffers& offers, std::vector<core::Profile> profiles) {
  std::lock_guard lock(offers.mutex);
  offers.profiles = std::move(profiles);
}

}  // namespace fotarium::app
