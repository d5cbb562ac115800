// The line under the Make a Reel sheet's preview that sums up the reel plan: how many
// photos it uses, how many parts it has, how long it runs, and whether some of the chosen
// photos were left out. The reel and send self-tests check the same line.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fotarium::core {

// What the line reads of a reel plan.
struct ReelPlanCounts {
  std::uint64_t photos = 0;           // photos the plan uses
  double seconds = 0;                 // the plan's length
  std::span<const std::string> captions;  // the captions of its timed parts, in order
};

// "8 photos · 2 parts · 24 s · 8 of the 40 fit; a longer length uses more", joined with
// " · ": the parts only when `show_parts` and more than one distinct non-empty caption
// (compared byte for byte); the length rounded to whole seconds, halves away from zero
// (a length that is not a finite number counts as 0); the fit piece only when the
// source's total is known and larger than the photo count.
std::string job_items_label(const ReelPlanCounts& plan, bool show_parts, bool total_known, std::uint64_t total);

}  // namespace fotarium::core
