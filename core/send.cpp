#include "core/send.h"

#include <cmath>

#include "core/text/numbers.h"

namespace fotarium::core {

namespace {

SendTier send_tier_new(std::string id, SendDestination destination, std::string label, double limit_mb,
                       std::string description, std::string note) {
  SendTier tier;
  tier.id = std::move(id);
  tier.destination = destination;
  tier.label = std::move(label);
  tier.limit_mb = limit_mb;
  tier.description = std::move(description);
  tier.note = std::move(note);
  return tier;
}

// The built-in table. Its order never changes: a destination's first tier is its default
// wherever none has been chosen yet. The e-mail limits lie below the mail sizes their
// descriptions name, leaving room for the encoding that mail adds.
std::vector<SendTier> send_tiers() {
  std::vector<SendTier> tiers;
  tiers.push_back(send_tier_new("discord", SendDestination::Discord, "Free", 20, "Discord\u2019s limit without Nitro",
                                " (Discord)"));
  tiers.push_back(send_tier_new("discord-basic", SendDestination::Discord, "Nitro Basic", 50, "With Nitro Basic",
                                " (Discord Nitro Basic)"));
  tiers.push_back(
      send_tier_new("discord-nitro", SendDestination::Discord, "Nitro", 1000, "With Nitro", " (Discord Nitro)"));
  tiers.push_back(send_tier_new("email", SendDestination::Email, "Gmail, Yahoo", 18, "Fits a 25 MB mail once encoded",
                                " (Email)"));
  tiers.push_back(send_tier_new("email-outlook", SendDestination::Email, "Outlook", 14,
                                "Fits a 20 MB mail once encoded", " (Email)"));
  // The caps hold for the short side, so 720p means the same for portrait and landscape.
  SendTier whatsapp = send_tier_new("whatsapp", SendDestination::Whatsapp, "WhatsApp", 64,
                                    "Up to 720p, 30 fps, so WhatsApp has less to re-encode", " (WhatsApp)");
  whatsapp.frame_rate_cap = 30;
  whatsapp.bit_rate_cap = 3'000'000;
  whatsapp.short_side_cap = 720;
  tiers.push_back(std::move(whatsapp));
  return tiers;
}

}  // namespace

std::vector<SendTier> send_target_for(SendDestination destination) {
  std::vector<SendTier> tiers;
  for (SendTier& tier : send_tiers()) {
    if (tier.destination == destination) tiers.push_back(std::move(tier));
  }
  return tiers;
}

std::optional<SendTier> send_tier_by_id(std::string_view id) {
  for (SendTier& tier : send_tiers()) {
    if (tier.id == id) return std::move(tier);
  }
  return std::nullopt;
}

SendTier send_tier_custom(double size_mb) {
  std::string size = format_decimal_trimmed(size_mb, size_mb < 10 ? 1 : 0);
  return send_tier_new("custom", SendDestination::Custom, "Custom", size_mb, "Your size", " (" + size + " MB)");
}

std::optional<SendTier> chosen_send_tier(const SendSettings& settings, SendDestination destination) {
  if (destination == SendDestination::Custom) {
    double size = std::isnan(settings.custom_mb) ? 1 : std::max(settings.custom_mb, 1.0);
    return send_tier_custom(size);
  }
  auto remembered = settings.tiers.find(send_destination_to_json(destination));
  if (remembered != settings.tiers.end()) {
    std::optional<SendTier> tier = send_tier_by_id(remembered->second);
    if (tier && tier->destination == destination) return tier;
  }
  std::vector<SendTier> tiers = send_target_for(destination);
  if (tiers.empty()) return std::nullopt;
  return std::move(tiers.front());
}

}  // namespace fotarium::core
