#include "core/reel_summary.h"

#include <cmath>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/text/numbers.h"

namespace fotarium::core {

std::string job_items_label(const ReelPlanCounts& plan, bool show_parts, bool total_known, std::uint64_t total) {
  std::unordered_set<std::string_view> parts;
  for (const std::string& caption : plan.captions) {
    if (!caption.empty()) parts.insert(caption);
  }
  std::vector<std::string> pieces;
  pieces.push_back(format_count(plan.photos, "photo"));
  if (show_parts && parts.size() > 1) pieces.push_back(format_count(parts.size(), "part"));
  const double seconds = std::isfinite(plan.seconds) ? std::round(plan.seconds) : 0.0;
  pieces.push_back(fmt::format("{} s", saturating_i64(seconds)));
  if (total_known && plan.photos < total) {
    pieces.push_back(fmt::format("{} of the {} fit; a longer length uses more", plan.photos, total));
  }
  return fmt::format("{}", fmt::join(pieces, " · "));
}

}  // namespace fotarium::core
