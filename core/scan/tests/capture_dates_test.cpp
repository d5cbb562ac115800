#include "core/scan/capture_dates.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testing/run_command.h"
#include "testing/time_zone.h"

namespace fotarium::core {
namespace {

constexpr std::optional<std::string_view> kNoOffset;

CalendarDateTime reading(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second) {
  return {{year, month, day}, hour * 3600 + minute * 60 + second, 0};
}

TEST(LeadingDateTime, ThreeFormsOfTheFirst19Bytes) {
  struct Case {
    std::string_view text;
    std::optional<CalendarDateTime> expected;
  };
  const Case cases[] = {
      {"2023:05:01 12:34:56", reading(2023, 5, 1, 12, 34, 56)},
      {"2023-05-01T12:34:56", reading(2023, 5, 1, 12, 34, 56)},
      {"2023-05-01 12:34:56", reading(2023, 5, 1, 12, 34, 56)},
      {" \t2023:05:01 12:34:56\u3000", reading(2023, 5, 1, 12, 34, 56)},
      {"2023:05:01 12:34:56 and more", reading(2023, 5, 1, 12, 34, 56)},
      {"2023-05-01T12:34:56.789+02:00", reading(2023, 5, 1, 12, 34, 56)},
      {"2023:05:01 12:34:56\u00e9", reading(2023, 5, 1, 12, 34, 56)},
      {"2024:02:29 23:59:59", reading(2024, 2, 29, 23, 59, 59)},
      {"0001:01:01 00:00:00", reading(1, 1, 1, 0, 0, 0)},
      {"2023:05:01 12:34:56\x80", std::nullopt},  // the 20th byte inside a character
      {"0000:00:00 00:00:00", std::nullopt},
      {"2023:13:01 10:00:00", std::nullopt},
      {"2023-02-30 10:00:00", std::nullopt},
      {"2023:02:29 10:00:00", std::nullopt},
      {"2023:05:01 24:00:00", std::nullopt},
      {"2023:05:01 12:60:00", std::nullopt},
      {"2023:05:01 12:34:60", std::nullopt},
      {"2023:5:1 1:2:3", std::nullopt},
      {"2023:05:01 12:34:5", std::nullopt},
      {"2023:05:01T12:34:56", std::nullopt},  // separators of two forms mixed
      {"2023-05-01 12-34-56", std::nullopt},
      {"2023/05/01 12:34:56", std::nullopt},
      {"+023:05:01 12:34:56", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_leading_date_time(c.text), c.expected) << c.text;
}

TEST(ZoneOffsets, SignHoursAndOptionalMinutes) {
  struct Case {
    std::string_view text;
    std::optional<std::int32_t> seconds;
  };
  const Case cases[] = {
      {"Z", 0},
      {"z", 0},
      {"+02:00", 7200},
      {"+0200", 7200},
      {"+02", 7200},
      {"-05:30", -19800},
      {"-0530", -19800},
      {"+14:59", 53940},
      {"-00:00", 0},
      {std::string_view(" +02:00\0\0", 9), 7200},
      {std::string_view("\0+02:00 ", 8), 7200},
      {"\u00a0+01:00\n", 3600},
      {"+15:00", std::nullopt},
      {"+05:60", std::nullopt},
      {"+5:30", std::nullopt},
      {"2:00", std::nullopt},
      {"+2", std::nullopt},
      {"+020", std::nullopt},
      {"+02:00:00", std::nullopt},
      {"+02:0", std::nullopt},
      {"+0:200", 7200},  // five characters: without the colon, hours 02 and minutes 00
      {"+0a:00", std::nullopt},
      {"+\u0662\u0662", std::nullopt},
      {"UTC", std::nullopt},
      {"ZZ", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_zone_offset(c.text), c.seconds) << c.text;
}

TEST(CaptureTimes, OffsetTextsGiveTheInstant) {
  // Under a zone far from all the offsets used, so that a fallback would show.
  ScopedTimeZone zone("Asia/Kolkata");
  struct Case {
    std::string_view date;
    std::optional<std::string_view> offset;
    std::optional<double> expected;
  };
  const double fallback = calendar_ms(2023, 5, 1, 7, 4, 56);  // 12:34:56 in India
  const Case cases[] = {
      {"2023:05:01 12:34:56", "+02:00", calendar_ms(2023, 5, 1, 10, 34, 56)},
      {"2023:05:01 12:34:56", "+0200", calendar_ms(2023, 5, 1, 10, 34, 56)},
      {"2023:05:01 12:34:56", "+02", calendar_ms(2023, 5, 1, 10, 34, 56)},
      {"2023:05:01 12:34:56", "-05:30", calendar_ms(2023, 5, 1, 18, 4, 56)},
      {"2023:05:01 12:34:56", "Z", calendar_ms(2023, 5, 1, 12, 34, 56)},
      {"2023:05:01 12:34:56", "z", calendar_ms(2023, 5, 1, 12, 34, 56)},
      {"2023:05:01 12:34:56", std::string_view(" +02:00\0\0", 9), calendar_ms(2023, 5, 1, 10, 34, 56)},
      {"2023:05:01 00:10:00", "+14:00", calendar_ms(2023, 4, 30, 10, 10, 0)},
      {"2023:12:31 23:00:00", "-03:00", calendar_ms(2024, 1, 1, 2, 0, 0)},
      {"2023:05:01 12:34:56 and more", "+02:00", calendar_ms(2023, 5, 1, 10, 34, 56)},
      {"2023:05:01 12:34:56", "+15:00", fallback},
      {"2023:05:01 12:34:56", "+5:30", fallback},
      {"2023:05:01 12:34:56", "2:00", fallback},
      {"2023:05:01 12:34:56", "", fallback},
      {"2023:05:01 12:34:56", kNoOffset, fallback},
      {"1969:12:31 23:59:59", "Z", -1000.0},
      {"2023:13:01 10:00:00", "+02:00", std::nullopt},
      {"2023:5:1 1:2:3", "Z", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_capture_time(c.date, c.offset), c.expected) << c.date << " " << c.offset.value_or("(none)");
  }
}

// Wall-clock readings around the daylight-saving changes of two zones read on the local
// clock, against Python's zoneinfo on the same time zone data: a reading that occurs
// twice gives its earlier instant (fold 0), one that never occurs is read as UTC.
TEST(CaptureTimes, LocalReadingsAcrossDaylightSavingChanges) {
  struct ZoneReadings {
    const char* zone;
    std::vector<std::string> readings;
  };
  const ZoneReadings zones[] = {
      {"Europe/Paris",
       {"2023-03-26 01:59:59", "2023-03-26 02:00:00", "2023-03-26 02:30:00", "2023-03-26 02:59:59",
        "2023-03-26 03:00:00", "2023-10-29 01:59:59", "2023-10-29 02:00:00", "2023-10-29 02:30:00",
        "2023-10-29 02:59:59", "2023-10-29 03:00:00", "2023-01-15 12:00:00", "2023-07-15 12:00:00",
        "2045-03-26 02:30:00", "2045-10-29 02:30:00", "1970-01-01 00:30:00", "1940-06-15 12:00:00",
        "1900-01-01 00:00:00"}},
      {"America/New_York",
       {"2023-03-12 01:59:59", "2023-03-12 02:00:00", "2023-03-12 02:30:00", "2023-03-12 03:00:00",
        "2023-11-05 00:59:59", "2023-11-05 01:00:00", "2023-11-05 01:30:00", "2023-11-05 01:59:59",
        "2023-11-05 02:00:00", "2023-06-01 09:15:00", "2050-11-06 01:30:00", "2050-03-13 02:30:00",
        "1883-11-18 12:00:00"}},
  };
  std::string command =
      "python3 -c \"\n"
      "import sys, calendar\n"
      "from datetime import datetime, timezone\n"
      "from zoneinfo import ZoneInfo\n"
      "for argument in sys.argv[1:]:\n"
      "    name, readings = argument.split('=')\n"
      "    zone = ZoneInfo(name)\n"
      "    out = []\n"
      "    for text in readings.split(','):\n"
      "        naive = datetime.fromisoformat(text)\n"
      "        instant = int(naive.replace(tzinfo=zone, fold=0).timestamp())\n"
      "        back = datetime.fromtimestamp(instant, zone).replace(tzinfo=None)\n"
      "        out.append(instant if back == naive else calendar.timegm(naive.timetuple()))\n"
      "    print(*out)\n"
      "\"";
  for (const ZoneReadings& zone : zones) {
    command += std::string(" '") + zone.zone + "=";
    for (std::size_t i = 0; i < zone.readings.size(); ++i) command += (i ? "," : "") + zone.readings[i];
    command += "'";
  }
  const std::optional<std::string> output = command_output(command);
  if (!output) GTEST_SKIP() << "python3 with zoneinfo is not available";
  std::istringstream lines(*output);

  for (const ZoneReadings& zone : zones) {
    std::string line;
    std::getline(lines, line);
    std::istringstream numbers(line);
    ScopedTimeZone scoped(zone.zone);
    for (const std::string& text : zone.readings) {
      std::int64_t expected = 0;
      ASSERT_TRUE(numbers >> expected) << zone.zone << " " << text;
      EXPECT_EQ(parse_capture_time(text, kNoOffset), static_cast<double>(expected) * 1000) << zone.zone << " " << text;
    }
  }
}

TEST(CaptureTimes, TheRulesOfTheLocalZoneWithoutPython) {
  // The same edges, worked out by hand, so that they hold where Python is missing.
  ScopedTimeZone zone("Europe/Paris");
  EXPECT_EQ(parse_capture_time("2023:03:26 01:59:59", kNoOffset), calendar_ms(2023, 3, 26, 0, 59, 59));
  EXPECT_EQ(parse_capture_time("2023:03:26 02:30:00", kNoOffset), calendar_ms(2023, 3, 26, 2, 30, 0));  // as UTC
  EXPECT_EQ(parse_capture_time("2023:03:26 03:00:00", kNoOffset), calendar_ms(2023, 3, 26, 1, 0, 0));
  EXPECT_EQ(parse_capture_time("2023:10:29 02:30:00", kNoOffset), calendar_ms(2023, 10, 29, 0, 30, 0));  // earlier
  EXPECT_EQ(parse_capture_time("2023:10:29 03:00:00", kNoOffset), calendar_ms(2023, 10, 29, 2, 0, 0));
  ScopedTimeZone::set("UTC");
  EXPECT_EQ(parse_capture_time("2023:10:29 02:30:00", kNoOffset), calendar_ms(2023, 10, 29, 2, 30, 0));
}

TEST(VideoTimes, UtcUnlessAnOffsetFollows) {
  ScopedTimeZone zone("America/New_York");  // never consulted
  struct Case {
    std::string_view text;
    std::optional<double> expected;
  };
  const double noon = calendar_ms(2023, 5, 1, 12, 34, 56);
  const Case cases[] = {
      {"2023-05-01T12:34:56Z", noon},
      {"2023-05-01T12:34:56.789Z", noon},
      {"2023-05-01T12:34:56", noon},
      {" 2023-05-01T12:34:56Z \n", noon},
      {"2023-05-01 12:34:56", noon},
      {"2023:05:01 12:34:56", noon},
      {"2023-05-01T12:34:56+01:00", calendar_ms(2023, 5, 1, 11, 34, 56)},
      {"2023-05-01T12:34:56.5-0400", calendar_ms(2023, 5, 1, 16, 34, 56)},
      {"2023-05-01T12:34:56 +01:00", calendar_ms(2023, 5, 1, 11, 34, 56)},
      {"2023-05-01T12:34:56.", noon},
      {"2023-05-01T12:34:56 CET", std::nullopt},
      {"2023:05:01 12:34:56 and more", std::nullopt},
      {"2023-05-01T12:34:56+15:00", std::nullopt},
      {"2023-05-01T12:34:56Zjunk", std::nullopt},
      {"2023-02-30T12:34:56Z", std::nullopt},
      {"2023-05-01", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_time_with_zone(c.text), c.expected) << c.text;
}

TEST(FileDatesSummary, CountsTheDatedFiles) {
  EXPECT_EQ(file_dates_summary(0), "Their dates already are the capture times.");
  EXPECT_EQ(file_dates_summary(1), "1 file dated by its capture time");
  EXPECT_EQ(file_dates_summary(2), "2 files dated by their capture times");
  EXPECT_EQ(file_dates_summary(1234), "1,234 files dated by their capture times");
}

}  // namespace
}  // namespace fotarium::core
