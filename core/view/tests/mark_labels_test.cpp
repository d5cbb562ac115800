#include "core/view/mark_labels.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

constexpr std::optional<std::uint8_t> kUnrated;
constexpr std::optional<Flag> kUnflagged;
constexpr std::optional<CullFilter> kAnyFlag;

TEST(MarkKeys, DigitsRateAndLettersFlagInEitherCase) {
  struct Case {
    const char* key;
    MarkKey meaning;
  };
  const Case cases[] = {
      {"0", MarkChoice::rating(0)},
      {"3", MarkChoice::rating(3)},
      {"5", MarkChoice::rating(5)},
      {"p", MarkChoice::flag(FlagChoice::Pick)},
      {"P", MarkChoice::flag(FlagChoice::Pick)},
      {"x", MarkChoice::flag(FlagChoice::Reject)},
      {"X", MarkChoice::flag(FlagChoice::Reject)},
      {"u", MarkChoice::flag(FlagChoice::Clear)},
      {"U", MarkChoice::flag(FlagChoice::Clear)},
      {"6", std::nullopt},
      {"pp", std::nullopt},
      {"", std::nullopt},
      {"\u2605", std::nullopt},
      {" p", std::nullopt},
      {"r", std::nullopt},
      {"\u0663", std::nullopt},  // an Arabic-Indic three is no key
  };
  for (const Case& c : cases) EXPECT_EQ(parse_rating_or_flag(c.key), c.meaning) << c.key;
}

TEST(MarkLabels, WhatAMarkJustAppliedSays) {
  EXPECT_EQ(rating_label(MarkChoice::rating(0)), "Rating cleared");
  EXPECT_EQ(rating_label(MarkChoice::rating(1)), "1 star");
  EXPECT_EQ(rating_label(MarkChoice::rating(2)), "2 stars");
  EXPECT_EQ(rating_label(MarkChoice::rating(5)), "5 stars");
  EXPECT_EQ(rating_label(MarkChoice::flag(FlagChoice::Pick)), "Picked");
  EXPECT_EQ(rating_label(MarkChoice::flag(FlagChoice::Reject)), "Rejected");
  EXPECT_EQ(rating_label(MarkChoice::flag(FlagChoice::Clear)), "Flag cleared");
}

TEST(MarkLabels, FileSummaryPutsTheFlagFirst) {
  EXPECT_EQ(flag_label(3, Flag::Pick), "Pick, 3 stars");
  EXPECT_EQ(flag_label(1, Flag::Reject), "Rejected, 1 star");
  EXPECT_EQ(flag_label(kUnrated, Flag::Pick), "Pick");
  EXPECT_EQ(flag_label(5, kUnflagged), "5 stars");
  EXPECT_EQ(flag_label(1, kUnflagged), "1 star");
  EXPECT_EQ(flag_label(kUnrated, kUnflagged), "");
}

TEST(FilterLabels, StatusLineAndMenuCaption) {
  struct Case {
    std::optional<CullFilter> flags;
    std::optional<std::uint8_t> min_rating;
    const char* status;
    const char* caption;
  };
  const Case cases[] = {
      {kAnyFlag, kUnrated, "Showing photos", "Flags"},
      {kAnyFlag, 0, "Showing photos", "Flags"},
      {kAnyFlag, 6, "Showing photos", "Flags"},
      {kAnyFlag, 1, "Showing photos with 1 star or more", "\u2605 1+"},
      {kAnyFlag, 4, "Showing photos with 4 stars or more", "\u2605 4+"},
      {kAnyFlag, 5, "Showing photos with 5 stars", "\u2605 5"},
      {CullFilter::Picks, 3, "Showing picks with 3 stars or more", "Picks \u00b7 \u2605 3+"},
      {CullFilter::Rejects, 5, "Showing rejects with 5 stars", "Rejects \u00b7 \u2605 5"},
      {CullFilter::Rejects, 1, "Showing rejects with 1 star or more", "Rejects \u00b7 \u2605 1+"},
      {CullFilter::Rejects, kUnrated, "Showing rejects", "Rejects"},
      {CullFilter::Unflagged, kUnrated, "Showing unflagged photos", "Unflagged"},
      {CullFilter::Unflagged, 2, "Showing unflagged photos with 2 stars or more", "Unflagged \u00b7 \u2605 2+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter_status_label(c.flags, c.min_rating), c.status) << c.caption;
    EXPECT_EQ(flag_filter_menu_label(c.flags, c.min_rating), c.caption) << c.status;
  }
}

TEST(FilterLabels, RatingMenuLinesCountWithGrouping) {
  EXPECT_EQ(rating_count_label(3, 1234), "\u2605\u2605\u2605 or more (1,234)");
  EXPECT_EQ(rating_count_label(5, 12), "\u2605\u2605\u2605\u2605\u2605 (12)");
  EXPECT_EQ(rating_count_label(1, 0), "\u2605 or more (0)");
  EXPECT_EQ(rating_count_label(4, 1'000'000), "\u2605\u2605\u2605\u2605 or more (1,000,000)");
}

TEST(CountLabels, RejectsToMoveAndPickRejectCounts) {
  // The rejects go to the desktop's Trash.
  EXPECT_EQ(move_rejects_label(0), "Move Rejects to Trash\u2026");
  EXPECT_EQ(move_rejects_label(1), "Move 1 Reject to Trash\u2026");
  EXPECT_EQ(move_rejects_label(3), "Move 3 Rejects to Trash\u2026");
  EXPECT_EQ(move_rejects_label(12'345), "Move 12,345 Rejects to Trash\u2026");

  EXPECT_EQ(pick_reject_counts_label(3, 1), "3 picks \u00b7 1 reject");
  EXPECT_EQ(pick_reject_counts_label(0, 2), "2 rejects");
  EXPECT_EQ(pick_reject_counts_label(1, 0), "1 pick");
  EXPECT_EQ(pick_reject_counts_label(1'500, 2'000), "1,500 picks \u00b7 2,000 rejects");
  EXPECT_EQ(pick_reject_counts_label(0, 0), std::nullopt);
}

TEST(RatingGroups, FiveStarsFirstThenUnratedThenRejects) {
  struct Case {
    std::optional<std::uint8_t> rating;
    std::optional<Flag> flag;
    RatingGroup group;
  };
  const Case cases[] = {
      {5, kUnflagged, {"stars5", "5 stars", 0}},
      {4, Flag::Pick, {"stars4", "4 stars", 1}},
      {1, kUnflagged, {"stars1", "1 star", 4}},
      {0, kUnflagged, {"stars0", "0 stars", 5}},
      {kUnrated, kUnflagged, {"unrated", "Unrated", 6}},
      {kUnrated, Flag::Pick, {"unrated", "Unrated", 6}},
      {4, Flag::Reject, {"rejected", "Rejected", 7}},
      {kUnrated, Flag::Reject, {"rejected", "Rejected", 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rating_group(c.rating, c.flag), c.group) << c.group.key;
  }
  // A rating the library never holds still sorts before every other group.
  EXPECT_EQ(rating_group(9, kUnflagged).order, 0);
}

TEST(MarkLabels, ActionsNameRatingsAndFlags) {
  const std::pair<MarkChoice, std::string> cases[] = {
      {MarkChoice::rating(0), "Clear Rating"},    {MarkChoice::rating(1), "Rate 1 Star"},
      {MarkChoice::rating(2), "Rate 2 Stars"},    {MarkChoice::rating(5), "Rate 5 Stars"},
      {MarkChoice::flag(FlagChoice::Pick), "Pick"}, {MarkChoice::flag(FlagChoice::Reject), "Reject"},
      {MarkChoice::flag(FlagChoice::Clear), "Clear Flag"},
  };
  for (const auto& [choice, text] : cases) EXPECT_EQ(mark_action_label(choice), text) << text;
}

}  // namespace
}  // namespace fotarium::core
