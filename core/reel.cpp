#include "core/reel.h"

#include <cmath>

#include "core/text/dates.h"

namespace fotarium::core {

namespace {

double reel_time(const MediaFile& file, const ReelTimes& times) {
  if (auto known = times.find(file.id); known != times.end() && known->second) return *known->second;
  if (file.captured) return *file.captured;
  return utc_to_local_ms(file.modified);
}

}  // namespace

bool reel_time_order(const MediaFile& a, const MediaFile& b, const ReelTimes& times) {
  double time_a = reel_time(a, times);
  double time_b = reel_time(b, times);
  if (std::isnan(time_a) || std::isnan(time_b)) return false;
  if (time_a != time_b) return time_a < time_b;
  return a.name < b.name;
}

}  // namespace fotarium::core
