#include "core/catalogue/rules.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/model.h"
#include "testing/time_zone.h"

namespace fotarium::core {
namespace {

constexpr double kMsPerDay = 86'400'000.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

MediaFile file_modified_at(double utc) {
  MediaFile file;
  file.relative_path = file.name = "IMG_0001.jpg";
  file.extension = ".jpg";
  file.kind = MediaKind::Image;
  file.modified = utc;
  return file;
}

MediaFile file_of(MediaKind kind, std::string extension) {
  MediaFile file = file_modified_at(calendar_ms(2024, 5, 1, 12, 0, 0, 0));
  file.kind = kind;
  file.extension = std::move(extension);
  return file;
}

FolderRule dated_rule(std::optional<std::string> from, std::optional<std::string> to) {
  FolderRule rule;
  rule.date_from = std::move(from);
  rule.date_to = std::move(to);
  return rule;
}

TEST(FolderRuleDates, BoundsAreLocalMidnights) {
  struct Case {
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<double> lower;  // in days since 1970
    std::optional<double> upper;
    bool matches_nothing;
  };
  const Case cases[] = {
      {"2024-05-01", "2024-05-01", 19844, 19845, false},
      {std::nullopt, "2024-12-31", std::nullopt, 20089, false},  // the next year's first day
      {std::nullopt, "2024-02-28", std::nullopt, 19782, false},  // leap day
      {std::nullopt, "2023-02-28", std::nullopt, 19417, false},  // 1 March
      {std::nullopt, "2024-02-29", std::nullopt, 19783, false},
      {" \t2024-05-01\u3000", std::nullopt, 19844, std::nullopt, false},  // Unicode white space around
      {"2024-5-1", std::nullopt, 19844, std::nullopt, false},
      {"+2024-05-01", std::nullopt, 19844, std::nullopt, false},
      {"1969-12-31", "1969-12-31", -1, 0, false},
      {"2024-02-30", std::nullopt, std::nullopt, std::nullopt, true},
      {"2023-02-29", std::nullopt, std::nullopt, std::nullopt, true},
      {"01-05-2024", std::nullopt, std::nullopt, std::nullopt, true},  // day and month first
      {"2024-13-01", std::nullopt, std::nullopt, std::nullopt, true},
      {"2024/05/01", std::nullopt, std::nullopt, std::nullopt, true},
      {"2024-05-01T00:00", std::nullopt, std::nullopt, std::nullopt, true},
      {"2024-05- 1", std::nullopt, std::nullopt, std::nullopt, true},
      {"", std::nullopt, std::nullopt, std::nullopt, true},
      {"262143-01-01", std::nullopt, std::nullopt, std::nullopt, true},  // beyond the calendar
      {std::nullopt, "2024-05-32", std::nullopt, std::nullopt, true},
      {"2024-05-01", "soon", 19844, std::nullopt, true},
      // The calendar's last day has no following day: no upper bound, and still a rule.
      {std::nullopt, "+262142-12-31", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const RuleMatcher matcher = compile_folder_rule(dated_rule(c.from, c.to));
    const std::string label = c.from.value_or("-") + " to " + c.to.value_or("-");
    EXPECT_EQ(matcher.matches_nothing, c.matches_nothing) << label;
    EXPECT_EQ(matcher.lower_bound, c.lower ? std::optional(*c.lower * kMsPerDay) : std::nullopt) << label;
    EXPECT_EQ(matcher.upper_bound, c.upper ? std::optional(*c.upper * kMsPerDay) : std::nullopt) << label;
  }
}

// The bounds are midnights of the local wall clock, so a day that daylight saving time
// makes 23 or 25 hours long still holds exactly the files of that local day.
TEST(FolderRuleDates, LocalDaysAcrossDaylightSavingChanges) {
  struct Case {
    const char* zone;
    const char* day;
    double utc;
    bool matches;
  };
  const Case cases[] = {
      // Paris moves from +1 to +2 on 31 March 2024: midnight is 23:00 UTC the day before,
      // the day's end 22:00 UTC.
      {"Europe/Paris", "2024-03-31", calendar_ms(2024, 3, 30, 22, 59, 59, 999), false},
      {"Europe/Paris", "2024-03-31", calendar_ms(2024, 3, 30, 23, 0, 0, 0), true},
      {"Europe/Paris", "2024-03-31", calendar_ms(2024, 3, 31, 21, 59, 59, 999), true},
      {"Europe/Paris", "2024-03-31", calendar_ms(2024, 3, 31, 22, 0, 0, 0), false},
      // And back to +1 on 27 October: a 25-hour day from 22:00 UTC to 23:00 UTC.
      {"Europe/Paris", "2024-10-27", calendar_ms(2024, 10, 26, 21, 59, 59, 999), false},
      {"Europe/Paris", "2024-10-27", calendar_ms(2024, 10, 26, 22, 0, 0, 0), true},
      {"Europe/Paris", "2024-10-27", calendar_ms(2024, 10, 27, 22, 59, 59, 999), true},
      {"Europe/Paris", "2024-10-27", calendar_ms(2024, 10, 27, 23, 0, 0, 0), false},
      // New York leaves daylight saving time at 02:00 local on 3 November 2024.
      {"America/New_York", "2024-11-03", calendar_ms(2024, 11, 3, 3, 59, 59, 999), false},
      {"America/New_York", "2024-11-03", calendar_ms(2024, 11, 3, 4, 0, 0, 0), true},
      {"America/New_York", "2024-11-03", calendar_ms(2024, 11, 4, 4, 59, 59, 999), true},
      {"America/New_York", "2024-11-03", calendar_ms(2024, 11, 4, 5, 0, 0, 0), false},
      // A zone half an hour off the hour and without daylight saving time.
      {"Asia/Kolkata", "2024-05-01", calendar_ms(2024, 4, 30, 18, 29, 59, 999), false},
      {"Asia/Kolkata", "2024-05-01", calendar_ms(2024, 4, 30, 18, 30, 0, 0), true},
      {"Asia/Kolkata", "2024-05-01", calendar_ms(2024, 5, 1, 18, 29, 59, 999), true},
      {"Asia/Kolkata", "2024-05-01", calendar_ms(2024, 5, 1, 18, 30, 0, 0), false},
  };
  for (const Case& c : cases) {
    on_fresh_thread([&] {
      ScopedTimeZone zone(c.zone);
      const RuleMatcher matcher = compile_folder_rule(dated_rule(c.day, c.day));
      EXPECT_EQ(folder_rule_matches(matcher, file_modified_at(c.utc)), c.matches)
          << c.zone << " " << c.day << " at " << c.utc;
    });
  }
}

TEST(FolderRuleDates, OpenEndedRangesAndTimesThatAreNoNumber) {
  on_fresh_thread([] {
    ScopedTimeZone zone("UTC");
    const RuleMatcher from = compile_folder_rule(dated_rule("2024-05-01", std::nullopt));
    const RuleMatcher to = compile_folder_rule(dated_rule(std::nullopt, "2024-05-01"));
    const RuleMatcher any = compile_folder_rule(FolderRule{});
    const double before = calendar_ms(2024, 4, 30, 23, 59, 59, 999);
    const double after = calendar_ms(2024, 5, 2, 0, 0, 0, 0);

    EXPECT_FALSE(folder_rule_matches(from, file_modified_at(before)));
    EXPECT_TRUE(folder_rule_matches(from, file_modified_at(after)));
    EXPECT_TRUE(folder_rule_matches(to, file_modified_at(before)));
    EXPECT_FALSE(folder_rule_matches(to, file_modified_at(after)));

    EXPECT_FALSE(folder_rule_matches(from, file_modified_at(kNaN)));
    EXPECT_FALSE(folder_rule_matches(to, file_modified_at(kNaN)));
    EXPECT_TRUE(folder_rule_matches(any, file_modified_at(kNaN)));
  });
}

TEST(FolderRuleMatching, KindsAndExtensions) {
  using Extensions = std::optional<std::vector<std::string>>;
  struct Case {
    std::optional<MediaKind> kind;
    Extensions extensions;
    MediaKind file_kind;
    std::string file_extension;
    bool matches;
  };
  const Extensions jpg_upper = std::vector<std::string>{".JPG"};
  const Case cases[] = {
      // Same letters in any case, with or without leading dots.
      {std::nullopt, jpg_upper, MediaKind::Image, ".jpg", true},
      {std::nullopt, jpg_upper, MediaKind::Image, ".JPG", true},
      {std::nullopt, jpg_upper, MediaKind::Image, "jpg", true},
      {std::nullopt, jpg_upper, MediaKind::Image, "..JpG", true},
      {std::nullopt, jpg_upper, MediaKind::Image, " .jpg\t", true},
      {std::nullopt, jpg_upper, MediaKind::Image, ".jpeg", false},
      {std::nullopt, jpg_upper, MediaKind::Image, "", false},
      {std::nullopt, std::vector<std::string>{"\u00a0..Heic "}, MediaKind::Image, ".HEIC", true},
      {std::nullopt, std::vector<std::string>{"\u00c9XT"}, MediaKind::Other, ".\u00e9xt", true},
      {std::nullopt, std::vector<std::string>{"mov", "MP4"}, MediaKind::Video, ".mp4", true},
      // An entry of white space alone stands for files without an extension.
      {std::nullopt, std::vector<std::string>{" "}, MediaKind::Other, "", true},
      {std::nullopt, std::vector<std::string>{" "}, MediaKind::Image, ".jpg", false},
      // An empty or absent list restricts nothing.
      {std::nullopt, std::vector<std::string>{}, MediaKind::Other, "", true},
      {std::nullopt, std::nullopt, MediaKind::Other, "", true},
      {std::nullopt, std::nullopt, MediaKind::Video, ".mov", true},
      // The kind is tested first and on its own.
      {MediaKind::Image, jpg_upper, MediaKind::Video, ".jpg", false},
      {MediaKind::Image, std::nullopt, MediaKind::Image, ".png", true},
      {MediaKind::Video, std::vector<std::string>{}, MediaKind::Image, ".jpg", false},
  };
  for (const Case& c : cases) {
    FolderRule rule;
    rule.kind = c.kind;
    rule.extensions = c.extensions;
    EXPECT_EQ(folder_rule_matches(compile_folder_rule(rule), file_of(c.file_kind, c.file_extension)), c.matches)
        << "extension '" << c.file_extension << "'";
  }
}

TEST(FolderRuleMatching, AnUnreadableDateMatchesNoFile) {
  FolderRule rule;
  rule.kind = MediaKind::Image;
  rule.extensions = std::vector<std::string>{"jpg"};
  rule.date_to = "31/12/2024";
  const RuleMatcher matcher = compile_folder_rule(rule);
  EXPECT_FALSE(folder_rule_matches(matcher, file_of(MediaKind::Image, ".jpg")));
  EXPECT_FALSE(folder_rule_matches(matcher, file_modified_at(kNaN)));
}

TEST(FolderCounts, AddToTheFolderAndTheFoldersAboveDownToTheFloor) {
  FolderCounts counts;
  add_folder_count(counts, "Trips/Rome/Day 1", 0, 3);
  EXPECT_EQ(counts, (FolderCounts{{"", 3}, {"Trips", 3}, {"Trips/Rome", 3}, {"Trips/Rome/Day 1", 3}}));

  // Files inside the excluded folder Trips/Rome count for it and below, not above.
  counts.clear();
  add_folder_count(counts, "Trips/Rome/Day 1", std::string_view("Trips/Rome").size(), 2);
  add_folder_count(counts, "Trips/Rome", std::string_view("Trips/Rome").size(), 1);
  EXPECT_EQ(counts, (FolderCounts{{"Trips/Rome", 3}, {"Trips/Rome/Day 1", 2}}));

  // Files at the top level count only there; with a floor they count nowhere.
  counts.clear();
  add_folder_count(counts, "", 0, 4);
  add_folder_count(counts, "", 5, 4);
  EXPECT_EQ(counts, (FolderCounts{{"", 4}}));

  // Folder names that differ in letter case are different folders here.
  counts.clear();
  add_folder_count(counts, "Trips", 0, 1);
  add_folder_count(counts, "trips", 0, 1);
  EXPECT_EQ(counts, (FolderCounts{{"", 2}, {"Trips", 1}, {"trips", 1}}));
}

TEST(ViewGroups, KeepTheOrderInWhichTheirKeysFirstCame) {
  GroupPositions positions;
  std::vector<ViewGroup> groups;
  add_to_group(positions, groups, "day:2024-05-02", "2 May 2024", 7);
  add_to_group(positions, groups, "day:2024-05-01", "1 May 2024", 3);
  add_to_group(positions, groups, "day:2024-05-02", "ignored", 1);

  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].key, "day:2024-05-02");
  EXPECT_EQ(groups[0].title, "2 May 2024");
  EXPECT_EQ(groups[0].members, (std::vector<std::uint64_t>{7, 1}));
  EXPECT_EQ(groups[0].detail, std::nullopt);
  EXPECT_EQ(groups[1].key, "day:2024-05-01");
  EXPECT_EQ(groups[1].members, (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(positions, (GroupPositions{{"day:2024-05-02", 0}, {"day:2024-05-01", 1}}));
}

TEST(PathSets, CompareExactly) {
  EXPECT_FALSE(contains_lowercase(TextSet{}, ""));
  const TextSet uploaded{"/home/ann/Pictures/IMG_1.JPG"};
  EXPECT_TRUE(contains_lowercase(uploaded, "/home/ann/Pictures/IMG_1.JPG"));
  EXPECT_FALSE(contains_lowercase(uploaded, "/home/ann/pictures/img_1.jpg"));

  TextSet seen;
  std::vector<std::string> folders;
  for (const char* folder : {"Photos", "photos", "Photos", "PHOTOS", "Trips", "photos"}) {
    add_once_ignoring_case(seen, folders, folder);
  }
  EXPECT_EQ(folders, (std::vector<std::string>{"Photos", "photos", "PHOTOS", "Trips"}));
  EXPECT_EQ(seen, (TextSet{"Photos", "photos", "PHOTOS", "Trips"}));
}

}  // namespace
}  // namespace fotarium::core
