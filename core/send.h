// The size tiers of Make Smaller to Send: for each destination (a chat service, e-mail,
// or a size of the user's own) the size limits a copy of a video can be made to fit,
// with the texts that name them, and the choice of a destination's tier from the
// settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace fotarium::core {

// One size tier. A tier without caps has all three caps empty.
struct SendTier {
  std::optional<double> frame_rate_cap;        // highest frame rate of a copy
  std::optional<double> bit_rate_cap;          // highest video bit rate, bits per second
  std::string id;                              // kept in the settings' "tiers"
  std::string label;                           // on the tier's button and in suggestions
  std::string description;                     // the line under the label
  std::string note;                            // added to file names and results: " (Email)"
  std::optional<std::uint32_t> short_side_cap; // highest short side, pixels
  double limit_mb = 0;                         // 1 MB = 1,000,000 bytes
  SendDestination destination = SendDestination::Custom;
  friend bool operator==(const SendTier&, const SendTier&) = default;
};

// The built-in tiers of a destination, in the order of the built-in table: discord,
// discord-basic, discord-nitro; email, email-outlook; whatsapp; none for custom. The
// first is the destination's default tier.
std::vector<SendTier> send_target_for(SendDestination destination);

// The built-in tier with exactly this id (letter case matters); "custom" is not one.
std::optional<SendTier> send_tier_by_id(std::string_view id);

// The tier for a size of the user's own, in megabytes: id "custom", label "Custom",
// "Your size", and the note " (2.5 MB)" (one decimal below 10 MB, a whole number from
// 10 MB up).
SendTier send_tier_custom(double size_mb);

// The tier to use for a destination: for custom, the custom tier of the remembered size
// (at least 1 MB; 1 when it is not a number); otherwise the built-in tier remembered for
// the destination when it still exists and belongs to it, else the destination's first
// tier. A stale or foreign id thus falls back silently.
std::optional<SendTier> chosen_send_tier(const SendSettings& settings, SendDestination destination);

}  // namespace fotarium::core
