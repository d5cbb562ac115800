#include "core/send.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

std::vector<std::string> ids_of(const std::vector<SendTier>& tiers) {
  std::vector<std::string> ids;
  for (const SendTier& tier : tiers) ids.push_back(tier.id);
  return ids;
}

TEST(SendTiers, EachDestinationListsItsTiersInTableOrder) {
  EXPECT_EQ(ids_of(send_target_for(SendDestination::Discord)),
            (std::vector<std::string>{"discord", "discord-basic", "discord-nitro"}));
  EXPECT_EQ(ids_of(send_target_for(SendDestination::Email)), (std::vector<std::string>{"email", "email-outlook"}));
  EXPECT_EQ(ids_of(send_target_for(SendDestination::Whatsapp)), (std::vector<std::string>{"whatsapp"}));
  EXPECT_TRUE(send_target_for(SendDestination::Custom).empty());
}

TEST(SendTiers, TheTableHoldsEachTiersTextsLimitAndCaps) {
  struct Row {
    std::string id;
    SendDestination destination;
    std::string label;
    double limit_mb;
    std::string description;
    std::string note;
  };
  const Row rows[] = {
      {"discord", SendDestination::Discord, "Free", 20, "Discord\u2019s limit without Nitro", " (Discord)"},
      {"discord-basic", SendDestination::Discord, "Nitro Basic", 50, "With Nitro Basic", " (Discord Nitro Basic)"},
      {"discord-nitro", SendDestination::Discord, "Nitro", 1000, "With Nitro", " (Discord Nitro)"},
      {"email", SendDestination::Email, "Gmail, Yahoo", 18, "Fits a 25 MB mail once encoded", " (Email)"},
      {"email-outlook", SendDestination::Email, "Outlook", 14, "Fits a 20 MB mail once encoded", " (Email)"},
      {"whatsapp", SendDestination::Whatsapp, "WhatsApp", 64, "Up to 720p, 30 fps, so WhatsApp has less to re-encode",
       " (WhatsApp)"},
  };
  for (const Row& row : rows) {
    std::optional<SendTier> tier = send_tier_by_id(row.id);
    ASSERT_TRUE(tier) << row.id;
    EXPECT_EQ(tier->id, row.id);
    EXPECT_EQ(tier->destination, row.destination) << row.id;
    EXPECT_EQ(tier->label, row.label) << row.id;
    EXPECT_EQ(tier->limit_mb, row.limit_mb) << row.id;
    EXPECT_EQ(tier->description, row.description) << row.id;
    EXPECT_EQ(tier->note, row.note) << row.id;
    bool whatsapp = row.id == "whatsapp";
    EXPECT_EQ(tier->frame_rate_cap, whatsapp ? std::optional(30.0) : std::nullopt) << row.id;
    EXPECT_EQ(tier->bit_rate_cap, whatsapp ? std::optional(3'000'000.0) : std::nullopt) << row.id;
    EXPECT_EQ(tier->short_side_cap, whatsapp ? std::optional<std::uint32_t>(720) : std::nullopt) << row.id;
  }
}

TEST(SendTiers, OnlyExactBuiltInIdsAreFound) {
  for (const char* id : {"custom", "Discord", "EMAIL", "discord ", "", "whatsapp-hd"}) {
    EXPECT_EQ(send_tier_by_id(id), std::nullopt) << id;
  }
}

TEST(SendTierCustom, NotesTheSizeWithOneDecimalBelowTenMegabytes) {
  struct Case {
    double size_mb;
    std::string note;
  };
  const Case cases[] = {
      {2.5, " (2.5 MB)"}, {4.0, " (4 MB)"},   {1, " (1 MB)"},     {9.94, " (9.9 MB)"},
      {9.96, " (10 MB)"}, {10, " (10 MB)"},   {12.6, " (13 MB)"}, {12.4, " (12 MB)"},
      {2500, " (2500 MB)"},
  };
  for (const Case& c : cases) {
    SendTier tier = send_tier_custom(c.size_mb);
    EXPECT_EQ(tier.note, c.note) << c.size_mb;
    EXPECT_EQ(tier.limit_mb, c.size_mb);
    EXPECT_EQ(tier.id, "custom");
    EXPECT_EQ(tier.destination, SendDestination::Custom);
    EXPECT_EQ(tier.label, "Custom");
    EXPECT_EQ(tier.description, "Your size");
    EXPECT_FALSE(tier.frame_rate_cap || tier.bit_rate_cap || tier.short_side_cap);
  }
}

TEST(ChosenSendTier, TakesTheRememberedTierOfTheSameDestinationElseTheFirst) {
  struct Case {
    SettingsTextMap tiers;
    SendDestination destination;
    std::string chosen;
  };
  const Case cases[] = {
      {{}, SendDestination::Discord, "discord"},
      {{}, SendDestination::Email, "email"},
      {{}, SendDestination::Whatsapp, "whatsapp"},
      {{{"discord", "discord-nitro"}}, SendDestination::Discord, "discord-nitro"},
      {{{"email", "email-outlook"}}, SendDestination::Email, "email-outlook"},
      // A foreign, stale or misspelt id falls back to the destination's first tier.
      {{{"email", "discord-basic"}}, SendDestination::Email, "email"},
      {{{"discord", "discord-old"}}, SendDestination::Discord, "discord"},
      {{{"discord", "Discord-Nitro"}}, SendDestination::Discord, "discord"},
      // Another destination's choice does not apply.
      {{{"discord", "email-outlook"}}, SendDestination::Email, "email"},
      {{{"whatsapp", "custom"}}, SendDestination::Whatsapp, "whatsapp"},
  };
  for (const Case& c : cases) {
    SendSettings settings;
    settings.tiers = c.tiers;
    std::optional<SendTier> tier = chosen_send_tier(settings, c.destination);
    ASSERT_TRUE(tier);
    EXPECT_EQ(tier->id, c.chosen);
  }
}

TEST(ChosenSendTier, CustomIsTheUsersSizeOfAtLeastOneMegabyte) {
  struct Case {
    double custom_mb;
    double limit_mb;
    std::string note;
  };
  const Case cases[] = {
      {25, 25, " (25 MB)"},
      {7.5, 7.5, " (7.5 MB)"},
      {0.2, 1, " (1 MB)"},
      {0, 1, " (1 MB)"},
      {-40, 1, " (1 MB)"},
      {std::numeric_limits<double>::quiet_NaN(), 1, " (1 MB)"},
  };
  for (const Case& c : cases) {
    SendSettings settings;
    settings.custom_mb = c.custom_mb;
    settings.tiers = {{"custom", "discord"}};
    std::optional<SendTier> tier = chosen_send_tier(settings, SendDestination::Custom);
    ASSERT_TRUE(tier);
    EXPECT_EQ(tier->id, "custom");
    EXPECT_EQ(tier->limit_mb, c.limit_mb) << c.custom_mb;
    EXPECT_EQ(tier->note, c.note) << c.custom_mb;
  }
}

}  // namespace
}  // namespace fotarium::core
