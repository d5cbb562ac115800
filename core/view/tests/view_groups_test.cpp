#include "core/view/view_groups.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/view/mark_labels.h"
#include "testing/time_zone.h"

namespace fotarium::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

MediaFile file_at(std::string relative_path, MediaKind kind = MediaKind::Image) {
  MediaFile file;
  file.id = relative_path;
  const std::size_t slash = relative_path.rfind('/');
  file.name = slash == std::string::npos ? relative_path : relative_path.substr(slash + 1);
  file.path = "/home/ann/Pictures/" + relative_path;
  file.relative_path = std::move(relative_path);
  file.extension = ".jpg";
  file.kind = kind;
  file.width = 4000;
  return file;
}

MediaFile captured_at(std::string relative_path, double captured) {
  MediaFile file = file_at(std::move(relative_path));
  file.captured = captured;
  return file;
}

std::vector<std::uint64_t> every_position(const std::vector<MediaFile>& files) {
  std::vector<std::uint64_t> positions(files.size());
  std::iota(positions.begin(), positions.end(), std::uint64_t{0});
  return positions;
}

struct GroupSummary {
  std::string key;
  std::string title;
  std::vector<std::uint64_t> members;
  std::optional<std::string> detail;
  friend bool operator==(const GroupSummary&, const GroupSummary&) = default;
};

std::vector<GroupSummary> summaries(const std::vector<ViewGroup>& groups) {
  std::vector<GroupSummary> out;
  for (const ViewGroup& group : groups) out.push_back({group.key, group.title, group.members, group.detail});
  return out;
}

std::ostream& operator<<(std::ostream& out, const GroupSummary& group) {
  out << "{" << group.key << " | " << group.title << " | [";
  for (std::uint64_t member : group.members) out << member << " ";
  return out << "] | " << (group.detail ? *group.detail : "(no detail)") << "}";
}

std::vector<GroupSummary> grouped(const std::vector<MediaFile>& files, const std::vector<std::uint64_t>& shown,
                                  GroupBy group, std::string_view folder = {}, double radius = 500) {
  return summaries(group_view_files(files, shown, group, folder, "Pictures", radius));
}

TEST(ViewGroups, AnEmptyViewHasOneGroupOnlyWhenUngrouped) {
  const std::vector<MediaFile> files = {file_at("a.jpg")};
  EXPECT_EQ(grouped(files, {}, GroupBy::None), (std::vector<GroupSummary>{{"all", "", {}, std::nullopt}}));
  for (GroupBy group : {GroupBy::Day, GroupBy::Month, GroupBy::Kind, GroupBy::Folder, GroupBy::Rating,
                        GroupBy::Location}) {
    EXPECT_TRUE(grouped(files, {}, group).empty()) << to_string(group);
  }
  // Ungrouped, the one group holds the shown files in their order.
  const std::vector<MediaFile> three = {file_at("a.jpg"), file_at("b.jpg"), file_at("c.jpg")};
  EXPECT_EQ(grouped(three, {2, 0}, GroupBy::None), (std::vector<GroupSummary>{{"all", "", {2, 0}, std::nullopt}}));
}

// A file's day is read on the local wall clock of its zone, daylight saving time
// included: the days around each change of the clock end at local midnight.
TEST(ViewGroups, DaysFollowTheLocalClockAcrossChangesOfDaylightSavingTime) {
  struct Case {
    double utc;
    const char* key;
    const char* title;
  };
  struct Zone {
    const char* zone;
    std::vector<Case> cases;  // in time order
  };
  const std::vector<Zone> zones = {
      {"Europe/Berlin",
       {
           {calendar_ms(2024, 3, 30, 22, 59), "day:2024-03-30", "30 Mar 2024"},  // 23:59 CET
           {calendar_ms(2024, 3, 30, 23, 0), "day:2024-03-31", "31 Mar 2024"},   // 00:00 CET
           {calendar_ms(2024, 3, 31, 0, 59), "day:2024-03-31", "31 Mar 2024"},   // 01:59 CET
           {calendar_ms(2024, 3, 31, 1, 0), "day:2024-03-31", "31 Mar 2024"},    // 03:00 CEST
           {calendar_ms(2024, 3, 31, 21, 59), "day:2024-03-31", "31 Mar 2024"},  // 23:59 CEST
           {calendar_ms(2024, 3, 31, 22, 0), "day:2024-04-01", "1 Apr 2024"},    // 00:00 CEST
           {calendar_ms(2024, 10, 26, 21, 59), "day:2024-10-26", "26 Oct 2024"},
           {calendar_ms(2024, 10, 26, 22, 0), "day:2024-10-27", "27 Oct 2024"},
           {calendar_ms(2024, 10, 27, 0, 30), "day:2024-10-27", "27 Oct 2024"},  // 02:30 CEST
           {calendar_ms(2024, 10, 27, 1, 30), "day:2024-10-27", "27 Oct 2024"},  // 02:30 CET, again
           {calendar_ms(2024, 10, 27, 22, 59), "day:2024-10-27", "27 Oct 2024"},
           {calendar_ms(2024, 10, 27, 23, 0), "day:2024-10-28", "28 Oct 2024"},
       }},
      {"Australia/Sydney",
       {
           {calendar_ms(2024, 4, 6, 12, 59), "day:2024-04-06", "6 Apr 2024"},  // 23:59 AEDT
           {calendar_ms(2024, 4, 6, 13, 0), "day:2024-04-07", "7 Apr 2024"},
           {calendar_ms(2024, 4, 7, 13, 59), "day:2024-04-07", "7 Apr 2024"},  // 23:59 AEST
           {calendar_ms(2024, 4, 7, 14, 0), "day:2024-04-08", "8 Apr 2024"},
           {calendar_ms(2024, 10, 5, 13, 59), "day:2024-10-05", "5 Oct 2024"},  // 23:59 AEST
           {calendar_ms(2024, 10, 5, 14, 0), "day:2024-10-06", "6 Oct 2024"},
           {calendar_ms(2024, 10, 6, 12, 59), "day:2024-10-06", "6 Oct 2024"},  // 23:59 AEDT
           {calendar_ms(2024, 10, 6, 13, 0), "day:2024-10-07", "7 Oct 2024"},
       }},
  };
  for (const Zone& zone : zones) {
    on_fresh_thread([&] {
      ScopedTimeZone scoped(zone.zone);
      std::vector<MediaFile> files;
      for (std::size_t i = 0; i < zone.cases.size(); ++i) {
        MediaFile file = file_at("f" + std::to_string(i) + ".jpg");
        file.modified = zone.cases[i].utc;  // no capture time: the modification time is read locally
        files.push_back(file);
      }
      const std::vector<ViewGroup> groups = group_view_files(files, every_position(files), GroupBy::Day, "", "P", 0);
      for (std::size_t i = 0; i < zone.cases.size(); ++i) {
        const auto found = std::ranges::find_if(groups, [&](const ViewGroup& group) {
          return std::ranges::find(group.members, i) != group.members.end();
        });
        ASSERT_NE(found, groups.end());
        EXPECT_EQ(found->key, zone.cases[i].key) << zone.zone << " case " << i;
        EXPECT_EQ(found->title, zone.cases[i].title) << zone.zone << " case " << i;
      }
    });
  }
}

TEST(ViewGroups, DayDetailsGiveTheTimesOfDayAcrossAChangeOfTheClock) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("Europe/Berlin");
    std::vector<MediaFile> files;
    // 27 October 2024 has 25 hours in Berlin; its first and last minutes bound the detail.
    for (double utc : {calendar_ms(2024, 10, 26, 22, 15), calendar_ms(2024, 10, 27, 1, 30),
                       calendar_ms(2024, 10, 27, 22, 40)}) {
      MediaFile file = file_at("f" + std::to_string(files.size()) + ".jpg");
      file.modified = utc;
      files.push_back(file);
    }
    EXPECT_EQ(grouped(files, {0, 1, 2}, GroupBy::Day),
              (std::vector<GroupSummary>{{"day:2024-10-27", "27 Oct 2024", {0, 1, 2}, "00:15\u201323:40"}}));
  });
}

TEST(ViewGroups, DaysGatherTheirFilesWhereverTheSortPutsThem) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("UTC");
    std::vector<MediaFile> files = {
        captured_at("a.jpg", calendar_ms(2024, 5, 3, 10, 15)),
        captured_at("b.jpg", calendar_ms(2024, 5, 4, 12, 40)),
        captured_at("c.jpg", calendar_ms(2024, 5, 4, 10, 15)),
        captured_at("d.jpg", calendar_ms(2024, 5, 3, 10, 15)),
        captured_at("e.jpg", -1),  // a millisecond before 1970: the day before
        captured_at("f.jpg", 1e300),  // beyond the calendar: 1 January 1970
        captured_at("g.jpg", kNaN),
        file_at("h.jpg"),  // modified at 0 and not captured
    };
    // The capture time wins over the modification time.
    files[0].modified = calendar_ms(2020, 1, 1);
    // Sorted by name the days interleave; each group stays where its first file is.
    EXPECT_EQ(grouped(files, {0, 1, 2, 3, 4, 5, 6, 7}, GroupBy::Day),
              (std::vector<GroupSummary>{
                  {"day:2024-05-03", "3 May 2024", {0, 3}, "10:15"},
                  {"day:2024-05-04", "4 May 2024", {1, 2}, "10:15\u201312:40"},
                  {"day:1969-12-31", "31 Dec 1969", {4}, std::nullopt},
                  // The times of day span is worded only for times after 1970 began.
                  {"day:1970-01-01", "1 Jan 1970", {5, 6, 7}, std::nullopt},
              }));
  });
}

TEST(ViewGroups, MonthsAreTitledByTheFileThatOpensThem) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("America/New_York");
    std::vector<MediaFile> files = {file_at("a.jpg"), file_at("b.jpg"), file_at("c.jpg"), file_at("d.jpg")};
    files[0].modified = calendar_ms(2024, 11, 1, 3, 30);  // 31 October, 23:30 EDT
    files[1].modified = calendar_ms(2024, 3, 1, 4, 30);   // 29 February, 23:30 EST
    files[2].captured = calendar_ms(2024, 10, 2);
    files[3].captured = calendar_ms(12024, 2, 1);
    EXPECT_EQ(grouped(files, {0, 1, 2, 3}, GroupBy::Month),
              (std::vector<GroupSummary>{{"month:2024-10", "October 2024", {0, 2}, std::nullopt},
                                         {"month:2024-02", "February 2024", {1}, std::nullopt},
                                         {"month:12024-02", "February 12024", {3}, std::nullopt}}));
  });
}

TEST(ViewGroups, KindsInTheOrderTheyAreMet) {
  const std::vector<MediaFile> files = {file_at("a.mov", MediaKind::Video), file_at("b.jpg"),
                                        file_at("c.mp3", MediaKind::Audio), file_at("d.mp4", MediaKind::Video),
                                        file_at("e.pdf", MediaKind::Document), file_at("f.xyz", MediaKind::Other)};
  EXPECT_EQ(grouped(files, {4, 0, 1, 2, 3, 5}, GroupBy::Kind),
            (std::vector<GroupSummary>{{"Documents", "Documents", {4}, std::nullopt},
                                       {"Videos", "Videos", {0, 3}, std::nullopt},
                                       {"Images", "Images", {1}, std::nullopt},
                                       {"Audio", "Audio", {2}, std::nullopt},
                                       {"Other", "Other", {5}, std::nullopt}}));
}

TEST(ViewGroups, FoldersInPathOrderTitledBelowTheSelectedFolder) {
  const std::vector<MediaFile> files = {
      file_at("Trips/Rome/Day 10/a.jpg"), file_at("Trips/b.jpg"),           file_at("Trips/Rome/c.jpg"),
      file_at("Trips/Rome/Day 2/d.jpg"),  file_at("Trips/rome/e.jpg"),      file_at("Trips/f.jpg"),
      file_at("top.jpg"),                 file_at("Trips/\u00c9t\u00e9/g.jpg"),
  };
  const std::vector<std::uint64_t> shown = {0, 1, 2, 3, 4, 5, 7};
  // Folders compare exactly here: "Rome" and "rome" are two folders.
  EXPECT_EQ(grouped(files, shown, GroupBy::Folder, "Trips"),
            (std::vector<GroupSummary>{
                {"folder:Trips", "Trips (this folder)", {1, 5}, std::nullopt},
                {"folder:Trips/Rome", "Rome", {2}, std::nullopt},
                // Path order passes over parts that differ only in ASCII case, so the two
                // keep the order they were met in, before the deeper folders.
                {"folder:Trips/rome", "rome", {4}, std::nullopt},
                {"folder:Trips/Rome/Day 2", "Rome/Day 2", {3}, std::nullopt},
                {"folder:Trips/Rome/Day 10", "Rome/Day 10", {0}, std::nullopt},
                {"folder:Trips/\u00c9t\u00e9", "\u00c9t\u00e9", {7}, std::nullopt},
            }));
  EXPECT_EQ(grouped(files, {6, 1, 2}, GroupBy::Folder),
            (std::vector<GroupSummary>{
                {"folder:", "Pictures (top level)", {6}, std::nullopt},
                {"folder:Trips", "Trips", {1}, std::nullopt},
                {"folder:Trips/Rome", "Trips/Rome", {2}, std::nullopt},
            }));
}

TEST(ViewGroups, FolderTitlesCutOnlyWholeCharactersOff) {
  // With "ab" selected, a title drops the first three bytes of the folder's path: the
  // selected folder and the "/" after it.
  const std::vector<MediaFile> files = {file_at("\u00e9\u00e9\u00e9/a.jpg"), file_at("x/b.jpg"),
                                        file_at("abc/c.jpg"), file_at("d.jpg"), file_at("ab/e.jpg"),
                                        file_at("ab/cd/f.jpg")};
  EXPECT_EQ(summaries(group_by_folder(files, every_position(files), "ab", "Pictures")),
            (std::vector<GroupSummary>{
                {"folder:", "ab (this folder)", {3}, std::nullopt},           // cut past the end: empty
                {"folder:ab", "ab (this folder)", {4}, std::nullopt},
                {"folder:ab/cd", "cd", {5}, std::nullopt},
                {"folder:abc", "ab (this folder)", {2}, std::nullopt},        // nothing left
                {"folder:x", "x", {1}, std::nullopt},                         // too short to cut
                {"folder:\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9", {0}, std::nullopt},  // mid-character
            }));
  // The fallback names the selected folder's last component.
  EXPECT_EQ(summaries(group_by_folder(files, std::vector<std::uint64_t>{5}, "ab/cd", "Pictures")),
            (std::vector<GroupSummary>{{"folder:ab/cd", "cd (this folder)", {5}, std::nullopt}}));
}

TEST(ViewGroups, RatingsFromFiveStarsDownThenUnratedThenRejects) {
  std::vector<MediaFile> files(7, file_at("a.jpg"));
  files[0].rating = 3;
  files[1].flag = Flag::Reject;
  files[1].rating = 5;
  files[2].rating = 5;
  files[2].flag = Flag::Pick;
  files[3].rating = 3;
  files[3].flag = Flag::Pick;  // the flag does not split a rating's group
  files[5].rating = 0;
  const std::vector<GroupSummary> groups = grouped(files, {0, 1, 2, 3, 4, 5, 6}, GroupBy::Rating);
  auto expected = [](std::optional<std::uint8_t> rating, std::optional<Flag> flag,
                     std::vector<std::uint64_t> members) {
    const RatingGroup group = rating_group(rating, flag);
    return GroupSummary{group.key, group.title, std::move(members), std::nullopt};
  };
  EXPECT_EQ(groups, (std::vector<GroupSummary>{expected(5, std::nullopt, {2}), expected(3, std::nullopt, {0, 3}),
                                               expected(0, std::nullopt, {5}),
                                               expected(std::nullopt, std::nullopt, {4, 6}),
                                               expected(std::nullopt, Flag::Reject, {1})}));
  EXPECT_EQ(groups.front().key, "stars5");
  EXPECT_EQ(groups.back().key, "rejected");
}

MediaFile placed(std::string relative_path, std::optional<GpsPosition> gps, MediaKind kind = MediaKind::Image) {
  MediaFile file = file_at(std::move(relative_path), kind);
  file.gps = gps;
  return file;
}

TEST(ViewGroups, PlacesComeFromEveryLocatedFileThenNoLocationThenUnread) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("UTC");
    const GpsPosition paris{48.85661, 2.35222};
    const GpsPosition sydney{-33.86882, 151.20929};
    std::vector<MediaFile> files = {
        placed("0.jpg", paris),                                          // not shown, but crowded
        placed("1.jpg", GpsPosition{48.85671, 2.35222}),                 // 11 m away, not shown
        placed("2.jpg", GpsPosition{48.85931, 2.35222}),                 // 300 m away
        placed("3.jpg", sydney),
        placed("4.jpg", GpsPosition{0, 0}),                              // the unknown place
        placed("5.jpg", GpsPosition{91, 0}),                             // no latitude
        placed("6.jpg", std::nullopt),                                   // metadata not read yet
        placed("7.mp3", std::nullopt, MediaKind::Audio),
        placed("8.mov", GpsPosition{kNaN, 1}, MediaKind::Video),         // not read yet
        placed("9.jpg", GpsPosition{-33.86782, 151.20929}),              // 111 m from Sydney's
        placed("10.jpg", GpsPosition{40.71278, -74.00594}),
    };
    files[6].width.reset();
    files[7].width.reset();  // not a photo or video: nothing more will be read
    files[8].width.reset();
    files[3].captured = calendar_ms(2024, 5, 1, 9, 5);
    files[9].captured = calendar_ms(2024, 5, 1, 17, 30);
    files[2].modified = calendar_ms(2024, 6, 2, 8, 0);
    files[10].captured = 0;  // no span is worded for the first instant of 1970
    const std::vector<std::uint64_t> shown = {6, 3, 2, 4, 9, 7, 5, 8, 10};

    EXPECT_EQ(grouped(files, shown, GroupBy::Location, "", 500),
              (std::vector<GroupSummary>{
                  {"place:-33.86882,151.20929", "33.86882\u00b0 S, 151.20929\u00b0 E", {3, 9},
                   "1 May, 09:05\u201317:30"},
                  // The place of file 2 is centred on the crowded file 0 that is not shown.
                  {"place:48.85661,2.35222", "48.85661\u00b0 N, 2.35222\u00b0 E", {2}, "2 Jun, 08:00"},
                  {"place:40.71278,-74.00594", "40.71278\u00b0 N, 74.00594\u00b0 W", {10}, std::nullopt},
                  {"none", "No Location", {4, 7, 5}, std::nullopt},
                  {"unknown", "Reading Locations\u2026", {6, 8}, std::nullopt},
              }));

    // At 100 m nothing within 111 m or 300 m joins: each shown point is its own place.
    const std::vector<GroupSummary> near = grouped(files, {3, 2, 9}, GroupBy::Location, "", 100);
    std::vector<std::string> keys;
    for (const GroupSummary& group : near) keys.push_back(group.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"place:-33.86882,151.20929", "place:48.85931,2.35222",
                                              "place:-33.86782,151.20929"}));
  });
}

TEST(ViewGroups, PlaceKeysReadBack) {
  struct Case {
    const char* key;
    std::optional<GpsPosition> position;
  };
  const Case cases[] = {
      {"place:48.85661,2.35222", GpsPosition{48.85661, 2.35222}},
      {"place:-33.86882,151.20929", GpsPosition{-33.86882, 151.20929}},
      {"place:+1.5,-2e1", GpsPosition{1.5, -20}},
      {"place:0,0", GpsPosition{0, 0}},
      {"place:abc,1", std::nullopt},
      {"plac:1,2", std::nullopt},
      {"place:", std::nullopt},
      {"place:1", std::nullopt},
      {"place:1,", std::nullopt},
      {"place:,1", std::nullopt},
      {"place:1,2,3", std::nullopt},
      {"place:1 ,2", std::nullopt},
      {"place:inf,1", std::nullopt},
      {"place:nan,1", std::nullopt},
      {"place:+-1,2", std::nullopt},
      {"place:1e999,2", std::nullopt},
      {"PLACE:1,2", std::nullopt},
      {"none", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_place_key(c.key), c.position) << c.key;

  // The key of every place group reads back as its centre, to five decimals.
  const std::vector<MediaFile> files = {placed("a.jpg", GpsPosition{-12.3456789, -45.6789012})};
  const std::vector<ViewGroup> groups = group_view_files(files, std::vector<std::uint64_t>{0}, GroupBy::Location, "", "P", 500);
  ASSERT_EQ(groups.size(), 1u);
  const std::optional<GpsPosition> read = parse_place_key(groups[0].key);
  ASSERT_TRUE(read);
  EXPECT_NEAR(read->latitude, -12.3456789, 0.5e-5);
  EXPECT_NEAR(read->longitude, -45.6789012, 0.5e-5);
}

}  // namespace
}  // namespace fotarium::core
