#include "app/state/locked_folder_progress.h"

#include <fmt/format.h>

namespace fotarium::app {

void locked_folder_progress(const ActivityHandle& activity, std::uint64_t done, std::uint64_t total) {
  const float whole = total == 0 ? 1.0f : static_cast<float>(total);
  activity_set_progress(activity, static_cast<float>(done) / whole, fmt::format("{} of {} files", done, total));
}

}  // namespace fotarium::app
