#include "core/text/dates.h"

#include "core/persist/data_folders.h"
#include "testing/run_command.h"
#include "testing/time_zone.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMsPerDay = 86'400'000;

std::vector<std::int64_t> numbers_of(const std::string& text) {
  std::vector<std::int64_t> out;
  std::istringstream in(text);
  for (std::int64_t n; in >> n;) out.push_back(n);
  return out;
}

double local_ms(std::int64_t days, int hours, int minutes, int seconds = 0, int ms = 0) {
  return static_cast<double>(days * kMsPerDay + ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms);
}

// Days since 1970-01-01 of some dates used below.
constexpr std::int64_t kJan15of2024 = 19737;
constexpr std::int64_t kFeb29of2024 = 19782;

struct ZoneCase {
  const char* zone;
  std::vector<std::int64_t> transitions;  // UTC ms at which the offset changes
};

// The offsets of the process's zone at instants around its daylight-saving changes (this
// year's, and 2045's, which come from the zone's rule rather than its table), before
// 1970, before standard time, and far ahead, against Python's zoneinfo on the same tzdata.
TEST(UtcToLocal, MatchesPythonZoneinfoAroundChanges) {
  const ZoneCase zones[] = {
      {"Europe/Paris", {1711846800000, 1729990800000, 2374102800000, 2392851600000}},
      {"America/New_York", {1710054000000, 1730613600000, 2372914800000}},
      {"Australia/Lord_Howe", {1712415600000, 1728142200000, 2374671600000, 2390398200000}},  // half hour
      {"Pacific/Chatham", {1712412000000, 1727532000000}},
      {"America/St_Johns", {1710048600000, 1730608200000}},
      {"Asia/Kolkata", {}},
      {"UTC", {}},
  };
  const std::vector<std::int64_t> fixed_instants = {
      0, -1, 1, 899'999, 900'000, -86'400'000'000, -2'000'000'000'000, -3'000'000'000'000,
      1'000'000'000'000, 4'102'444'800'000, 10'000'000'000'000, 253'402'200'000'000,
  };
  // One Python run for all zones: an argument "zone=t,t,..." gives one line of offsets.
  std::vector<std::vector<std::int64_t>> instants_of_zone;
  std::string command =
      "python3 -c \"\n"
      "import sys\n"
      "from datetime import datetime\n"
      "from zoneinfo import ZoneInfo\n"
      "for argument in sys.argv[1:]:\n"
      "    name, instants = argument.split('=')\n"
      "    zone = ZoneInfo(name)\n"
      "    starts = [int(t) // 900000 * 900000 for t in instants.split(',')]\n"
      "    print(*(int(datetime.fromtimestamp(s / 1000, zone).utcoffset().total_seconds() * 1000) for s in starts))\n"
      "\"";
  for (const ZoneCase& zone : zones) {
    std::vector<std::int64_t> instants = fixed_instants;
    for (std::int64_t t : zone.transitions) {
      for (std::int64_t delta : {-900'001, -1, 0, 1, 899'999, 900'000}) instants.push_back(t + delta);
    }
    command += std::string(" ") + zone.zone + "=";
    for (std::size_t i = 0; i < instants.size(); ++i) command += (i ? "," : "") + std::to_string(instants[i]);
    instants_of_zone.push_back(std::move(instants));
  }
  auto output = command_output(command);
  if (!output) GTEST_SKIP() << "python3 with zoneinfo is not available";
  std::istringstream lines(*output);

  for (std::size_t z = 0; z < std::size(zones); ++z) {
    const ZoneCase& zone = zones[z];
    const std::vector<std::int64_t>& instants = instants_of_zone[z];
    std::string line;
    std::getline(lines, line);
    const std::vector<std::int64_t> expected = numbers_of(line);
    ASSERT_EQ(expected.size(), instants.size()) << zone.zone;

    on_fresh_thread([&] {
      ScopedTimeZone scoped(zone.zone);
      auto offset = [](std::int64_t t) { return utc_to_local_ms(static_cast<double>(t)) - static_cast<double>(t); };
      for (std::size_t i = 0; i < instants.size(); ++i) {
        EXPECT_EQ(offset(instants[i]), static_cast<double>(expected[i])) << zone.zone << " at " << instants[i];
      }
      for (std::int64_t t : zone.transitions) {
        EXPECT_NE(offset(t - 1), offset(t)) << zone.zone << " at " << t;
        EXPECT_EQ(offset(t), offset(t + 899'999)) << zone.zone << " at " << t;
      }
    });
  }
}

TEST(UtcToLocal, AddsTheOffsetOfTheQuarterHoursStart) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("<+01>-1");
    EXPECT_EQ(utc_to_local_ms(0), 3'600'000);
    EXPECT_EQ(utc_to_local_ms(0.25), 3'600'000.25);  // the fraction stays
    EXPECT_EQ(utc_to_local_ms(-0.5), 3'599'999.5);
    EXPECT_TRUE(std::isnan(utc_to_local_ms(kNaN)));

    // A change inside a quarter hour is seen from the next quarter hour on: the Paris
    // change of 1911 happened at 00:01 local mean time (UTC 23:50:39 the day before).
    ScopedTimeZone::set("Europe/Paris");
    const double change = -1'855'958'961'000;
    EXPECT_EQ(utc_to_local_ms(change) - change, 561'000);
    EXPECT_EQ(utc_to_local_ms(change + 600'000) - (change + 600'000), 0);
  });
}

TEST(UtcToLocal, BeyondTheCalendarTheOffsetIsZero) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("America/New_York");
    for (double t : {1e300, -1e300, 9e18, -9e18, kInfinity}) EXPECT_EQ(utc_to_local_ms(t), t) << t;
    // The last quarter hour of year 262,142 still has the zone's offset.
    const double last = (95'026'236.0 + 1) * kMsPerDay - 1;
    EXPECT_EQ(utc_to_local_ms(last) - last, -5 * 3'600'000.0);
    EXPECT_EQ(utc_to_local_ms(last + 1), last + 1);
  });
}

// The cache keeps a quarter hour's offset until it holds more than 20,000 entries; the
// next new quarter hour empties it. A change of zone shows when an entry is dropped.
TEST(UtcToLocal, CacheIsEmptiedAboveTwentyThousandEntries) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("Europe/Paris");
    const double kept = local_ms(kJan15of2024, 12, 0);
    EXPECT_EQ(utc_to_local_ms(kept) - kept, 3'600'000);

    ScopedTimeZone::set("America/New_York");
    EXPECT_EQ(utc_to_local_ms(kept) - kept, 3'600'000) << "a cached quarter hour keeps its offset";
    // 20,000 more quarter hours (earlier ones, in New York's winter and summer).
    std::vector<double> results;
    for (int i = 1; i <= 20'000; ++i) results.push_back(utc_to_local_ms(kept - i * 900'000.0));
    EXPECT_EQ(utc_to_local_ms(kept) - kept, 3'600'000) << "20,001 entries are still kept";

    const double one_more = kept + 900'000;
    EXPECT_EQ(utc_to_local_ms(one_more) - one_more, -5 * 3'600'000.0);
    EXPECT_EQ(utc_to_local_ms(kept) - kept, -5 * 3'600'000.0) << "the cache was emptied";
    for (int i = 1; i <= 20'000; i += 997) {
      EXPECT_EQ(utc_to_local_ms(kept - i * 900'000.0), results[static_cast<std::size_t>(i - 1)]) << i;
    }
  });
}

TEST(UtcToLocal, EachThreadHasItsOwnCache) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("Europe/Paris");
    const double t = local_ms(kJan15of2024, 12, 0);
    EXPECT_EQ(utc_to_local_ms(t) - t, 3'600'000);
    ScopedTimeZone::set("Asia/Kolkata");
    double other_thread = 0;
    std::thread([&] { other_thread = utc_to_local_ms(t) - t; }).join();
    EXPECT_EQ(other_thread, 19'800'000);
    EXPECT_EQ(utc_to_local_ms(t) - t, 3'600'000);
  });
}

TEST(UtcToLocal, NowIsTheClockInLocalTime) {
  on_fresh_thread([] {
    ScopedTimeZone scoped("<+05>-5");
    const double before = now_ms();
    const double now = now_local_ms();
    const double after = now_ms();
    EXPECT_GE(now, before + 5 * 3'600'000.0);
    EXPECT_LE(now, after + 5 * 3'600'000.0);
  });
}

TEST(CalendarDateTimes, SplitsLocalMilliseconds) {
  const CalendarDateTime epoch{};
  struct Case {
    double ms;
    CalendarDateTime expected;
  };
  const Case cases[] = {
      {0, epoch},
      {-1, {{1969, 12, 31}, 86'399, 999'000'000}},
      {1.9, {{1970, 1, 1}, 0, 1'000'000}},             // whole milliseconds
      {-1.9, {{1969, 12, 31}, 86'399, 999'000'000}},  // toward zero first, then down to the second
      {local_ms(kFeb29of2024, 23, 59, 59, 999), {{2024, 2, 29}, 86'399, 999'000'000}},
      {local_ms(-719'162, 0, 0), {{1, 1, 1}, 0, 0}},
      {local_ms(-719'163, 0, 0), {{0, 12, 31}, 0, 0}},
      {local_ms(95'026'236, 23, 59, 59, 999), {{262'142, 12, 31}, 86'399, 999'000'000}},
      {local_ms(95'026'237, 0, 0), epoch},
      {local_ms(-96'465'292, 0, 0), {{-262'143, 1, 1}, 0, 0}},
      {local_ms(-96'465'292, 0, 0) - 1, epoch},
      {kNaN, epoch},
      {kInfinity, epoch},
      {-kInfinity, epoch},
      {1e300, epoch},
  };
  for (const Case& c : cases) {
    const CalendarDateTime got = local_ms_to_date_time(c.ms);
    EXPECT_EQ(got, c.expected) << c.ms << " gives " << got.date.year << "-" << got.date.month << "-"
                               << got.date.day << " " << got.seconds_of_day << " " << got.nanoseconds;
  }
}

// Every 37th day from year 1 to year 9999 against Python's proleptic Gregorian calendar.
TEST(CalendarDateTimes, AgreeWithPythonsCalendar) {
  auto output = command_output(
      "python3 -c \"\n"
      "from datetime import date\n"
      "epoch = date(1970, 1, 1).toordinal()\n"
      "lines = []\n"
      "for n in range(1, date(9999, 12, 31).toordinal() + 1, 37):\n"
      "    d = date.fromordinal(n)\n"
      "    lines.append(f'{n - epoch} {d.year} {d.month} {d.day}')\n"
      "print(*lines, sep=chr(10))\n"
      "\"");
  if (!output) GTEST_SKIP() << "python3 is not available";
  std::vector<std::int64_t> numbers = numbers_of(*output);
  ASSERT_GT(numbers.size(), 4u * 90'000);
  for (std::size_t i = 0; i + 3 < numbers.size(); i += 4) {
    const CalendarDate expected{static_cast<std::int32_t>(numbers[i + 1]), static_cast<std::uint32_t>(numbers[i + 2]),
                                static_cast<std::uint32_t>(numbers[i + 3])};
    const double noon = local_ms(numbers[i], 12, 0);
    ASSERT_EQ(local_ms_to_date_time(noon).date, expected) << numbers[i];
    ASSERT_EQ(local_ms_to_date_time(noon - 12 * 3'600'000.0).date, expected) << numbers[i];
    ASSERT_EQ(local_ms_to_date_time(noon + 12 * 3'600'000.0 - 1).date, expected) << numbers[i];
  }
}

TEST(DateTexts, FormatsDaysTimesAndMonths) {
  struct Case {
    double ms;
    std::string date;
    std::string date_time;
    std::string month_year;
  };
  const Case cases[] = {
      {local_ms(kJan15of2024, 9, 5, 59, 999), "15 Jan 2024", "15 Jan 2024 at 09:05", "January 2024"},
      {local_ms(kFeb29of2024, 23, 59), "29 Feb 2024", "29 Feb 2024 at 23:59", "February 2024"},
      {local_ms(kJan15of2024 - 45, 0, 0), "1 Dec 2023", "1 Dec 2023 at 00:00", "December 2023"},
      {-1, "31 Dec 1969", "31 Dec 1969 at 23:59", "December 1969"},
      {0, "1 Jan 1970", "1 Jan 1970 at 00:00", "January 1970"},
      {kNaN, "1 Jan 1970", "1 Jan 1970 at 00:00", "January 1970"},
      {1e300, "1 Jan 1970", "1 Jan 1970 at 00:00", "January 1970"},
      {-1e300, "1 Jan 1970", "1 Jan 1970 at 00:00", "January 1970"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_date(c.ms), c.date) << c.ms;
    EXPECT_EQ(format_date_time(c.ms), c.date_time) << c.ms;
    EXPECT_EQ(format_month_year(c.ms), c.month_year) << c.ms;
  }
}

TEST(DateTexts, SpansShowTheShortestForm) {
  const std::int64_t jan3 = kJan15of2024 - 12;
  const std::int64_t dec30of2023 = kJan15of2024 - 16;
  struct Case {
    std::vector<double> times;
    std::optional<std::string> span;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{0}, std::nullopt},
      {{kNaN}, std::nullopt},
      {{-5, local_ms(kJan15of2024, 9, 5)}, std::nullopt},
      {{0, local_ms(kJan15of2024, 9, 5)}, std::nullopt},
      {{kInfinity}, std::nullopt},
      {{local_ms(kJan15of2024, 9, 5)}, "15 Jan, 09:05"},
      {{local_ms(kJan15of2024, 9, 5, 50), kNaN, local_ms(kJan15of2024, 9, 5, 10)}, "15 Jan, 09:05"},
      {{local_ms(kJan15of2024, 17, 30), local_ms(kJan15of2024, 9, 5), local_ms(kJan15of2024, 12, 0)},
       "15 Jan, 09:05\u201317:30"},
      {{local_ms(jan3 + 2, 8, 0), local_ms(jan3, 20, 0)}, "3\u20135 Jan"},
      {{local_ms(jan3 + 27, 8, 0), local_ms(jan3 + 30, 20, 0)}, "30 Jan \u2013 2 Feb"},
      {{local_ms(dec30of2023, 8, 0), local_ms(dec30of2023 + 3, 20, 0)}, "30 Dec \u2013 2 Jan"},
      {{local_ms(jan3 - 365, 8, 0), local_ms(jan3 + 2, 8, 0)}, "3 Jan \u2013 5 Jan"},  // a year apart
  };
  for (const Case& c : cases) EXPECT_EQ(format_time_span(c.times), c.span) << (c.span ? *c.span : "none");
}

TEST(DateTexts, ReadsTheFourMetadataForms) {
  const double base = local_ms(19'727, 10, 20, 30);  // 2024-01-05 10:20:30
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"2024-01-05T10:20:30.5", base + 500},
      {"2024-01-05T10:20:30.05", base + 50},
      {"2024-01-05T10:20:30.123456789", base + 123},
      {"2024-01-05T10:20:30.9999", base + 999},
      {"2024-01-05T10:20:30", base},
      {"2024:01:05 10:20:30", base},
      {"2024-01-05 10:20:30", base},
      {" \t2024:01:05 10:20:30\n", base},
      {"\u30002024:01:05 10:20:30\u00a0", base},  // Unicode white space is trimmed too
      {"1969-12-31 23:59:59", -1000.0},
      {"2024-02-29 00:00:00", local_ms(kFeb29of2024, 0, 0)},
      {"2000-02-29 12:00:00", local_ms(11'016, 12, 0)},
      {"0000-01-01T00:00:00", local_ms(-719'528, 0, 0)},
      {"2024-01-05 10:20", std::nullopt},
      {"2024-01-05T10:20:30Z", std::nullopt},
      {"2024-01-05T10:20:30+02:00", std::nullopt},
      {"2024-01-05T10:20:30.5Z", std::nullopt},
      {"2024-01-05T10:20:30.", std::nullopt},
      {"2024-01-05 10:20:30.5", std::nullopt},  // a fraction only in the ISO form
      {"2024:01:05T10:20:30", std::nullopt},
      {"2024-01-05", std::nullopt},
      {"2023-02-29 00:00:00", std::nullopt},
      {"1900-02-29 00:00:00", std::nullopt},
      {"2023-02-30T10:00:00", std::nullopt},
      {"2024-04-31 10:00:00", std::nullopt},
      {"2024-13-01 10:00:00", std::nullopt},
      {"2024-00-01 10:00:00", std::nullopt},
      {"2024-01-00 10:00:00", std::nullopt},
      {"2024-01-05 24:00:00", std::nullopt},
      {"2024-01-05 23:60:00", std::nullopt},
      {"2024-01-05 23:59:60", std::nullopt},
      {"2024-1-05 10:20:30", std::nullopt},
      {"2024-01-05  10:20:30", std::nullopt},
      {"20240105T102030", std::nullopt},
      {"", std::nullopt},
      {"    :  :     :  :  ", std::nullopt},
  };
  for (const auto& [text, ms] : cases) EXPECT_EQ(parse_date_time_text(text), ms) << text;
}

// Random date-times over years 1 to 9999 in every form, against Python's reading.
TEST(DateTexts, ReadsDateTimesAsPythonDoes) {
  auto output = command_output(
      "python3 -c \"\n"
      "import random\n"
      "from datetime import datetime, timedelta\n"
      "random.seed(1108)\n"
      "epoch = datetime(1970, 1, 1)\n"
      "lines = []\n"
      "for _ in range(3000):\n"
      "    d = datetime.min + timedelta(microseconds=random.randrange(int((datetime.max - datetime.min) / "
      "timedelta(microseconds=1))))\n"
      "    ms = (d - epoch) // timedelta(milliseconds=1)\n"
      "    whole = (d.replace(microsecond=0) - epoch) // timedelta(milliseconds=1)\n"
      "    lines.append('%s %s %d %d' % (d.strftime('%Y-%m-%dT%H:%M:%S.%f'), d.strftime('%Y:%m:%d_%H:%M:%S'), ms, whole))\n"
      "print(*lines, sep=chr(10))\n"
      "\"");
  if (!output) GTEST_SKIP() << "python3 is not available";
  std::istringstream lines(*output);
  int count = 0;
  for (std::string iso, exif; lines >> iso >> exif;) {
    std::int64_t ms = 0, whole_seconds = 0;
    lines >> ms >> whole_seconds;
    exif[10] = ' ';
    std::string dashed = iso.substr(0, 10) + " " + iso.substr(11, 8);
    // Python writes years below 1000 without their leading zeros on some systems.
    if (iso.size() != 26) continue;
    ++count;
    EXPECT_EQ(parse_date_time_text(iso), static_cast<double>(ms)) << iso;
    EXPECT_EQ(parse_date_time_text(iso.substr(0, 19)), static_cast<double>(whole_seconds)) << iso;
    EXPECT_EQ(parse_date_time_text(exif), static_cast<double>(whole_seconds)) << exif;
    EXPECT_EQ(parse_date_time_text(dashed), static_cast<double>(whole_seconds)) << dashed;
  }
  EXPECT_GT(count, 2500);
}

TEST(DateTexts, ReleaseDatesNameTheMonth) {
  const std::pair<std::optional<std::string_view>, std::optional<std::string>> cases[] = {
      {std::nullopt, std::nullopt},
      {"2024-01-05", "5 January 2024"},
      {"2024-1-05", "5 January 2024"},
      {"2024-01-05T12:00:00Z", "5 January 2024"},
      {"2024-12-31", "31 December 2024"},
      {"2024-+3-+5", "5 March 2024"},
      {"0099-001-10", "10 January 0099"},
      {"24-01-05", std::nullopt},
      {"02024-01-05", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024--05", std::nullopt},
      {"2024-01-5", std::nullopt},
      {"2024-01-00", std::nullopt},
      {"2024-01-32", std::nullopt},
      {"2024-01-5x", std::nullopt},
      {"2024-01-\u00e9", std::nullopt},
      {"2024-99999999999-05", std::nullopt},
      {"2024", std::nullopt},
      {"2024-01", std::nullopt},
      {"abcd-01-05", std::nullopt},
      {" 2024-01-05", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, label] : cases) {
    EXPECT_EQ(format_release_date(text), label) << (text ? *text : "absent");
  }
}

TEST(Rfc3339, ReadsWholeDateTimesWithTheirZoneAsUtcMilliseconds) {
  // Expected values from Python's datetime.fromisoformat(...).timestamp().
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"2024-01-05T10:20:30Z", 1704450030000.0},
      {"2024-01-05t10:20:30.25+05:30", 1704430230250.0},
      {"1969-12-31T23:59:59.999-00:30", 1799999.0},
      {"2024-02-29T00:00:00z", 1709164800000.0},
      {"2016-12-31T23:59:60Z", 1483228799000.0},  // a leap second
      {"2024-01-05T10:20:30", std::nullopt},      // no zone
      {"2024-01-05 10:20:30Z", std::nullopt},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-01-05T24:00:00Z", std::nullopt},
      {"2024-01-05T10:20Z", std::nullopt},
      {"2024-01-05T10:20:30.Z", std::nullopt},
      {"2024-01-05T10:20:30+0530", std::nullopt},
      {"2024-01-05T10:20:30+24:00", std::nullopt},
      {"2024-01-05T10:20:30Z ", std::nullopt},
      {"+024-01-05T10:20:30Z", std::nullopt},
      {"2024-01-05", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_rfc3339_utc_ms(text), expected) << text;
}

}  // namespace
}  // namespace fotarium::core
