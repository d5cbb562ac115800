#include "core/view/date_range.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testing/time_zone.h"

namespace fotarium::core {
namespace {

DateRange last(std::uint32_t count, DateUnit unit) { return {DateRange::Last{count, unit}}; }
DateRange range(std::optional<IsoDate> from, std::optional<IsoDate> to) { return {DateRange::Range{from, to}}; }

TEST(ParseIsoDate, ReadsLooseDayTexts) {
  struct Case {
    const char* text;
    std::optional<IsoDate> expected;
  };
  const Case cases[] = {
      {"2024-03-01", IsoDate{2024, 3, 1}},
      {"2024-02-31", IsoDate{2024, 2, 31}},  // not checked against the month's length
      {" 2024 - 3 - 1 ", IsoDate{2024, 3, 1}},
      {"\u00a02024-03-01\u2003", IsoDate{2024, 3, 1}},  // Unicode white space
      {"+2024-+03-+01", IsoDate{2024, 3, 1}},
      {"-2024-03-01", IsoDate{2024, 3, 1}},      // the empty first piece is skipped
      {"2024--03-01", IsoDate{2024, 3, 1}},
      {"2024-x-03-01", IsoDate{2024, 3, 1}},     // so is a piece that is no number
      {"4294967296-01-01", IsoDate{0, 1, 1}},    // low 32 bits of the year
      {"4294967295-01-01", IsoDate{-1, 1, 1}},
      {"18446744073709551616-01-01-05", IsoDate{1, 1, 5}},  // too large: skipped
      {"2024-13-01", std::nullopt},
      {"2024-00-01", std::nullopt},
      {"2024-01-32", std::nullopt},
      {"2024-01-00", std::nullopt},
      {"2024-4294967297-01", std::nullopt},  // the month is checked before it is cut
      {"2024-01", std::nullopt},
      {"2024-01-01-05", std::nullopt},
      {"2024-1.5-01", std::nullopt},
      {"2024-01-01T10:00", std::nullopt},
      {"++2024-01-01", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_iso_date(c.text), c.expected) << c.text;
}

TEST(DeserializeDateRange, FallsBackPieceByPiece) {
  struct Case {
    const char* json;
    DateRange expected;
  };
  const Case cases[] = {
      {R"({"kind": "today"})", {DateRange::Today{}}},
      {R"({"kind": "yesterday"})", {DateRange::Yesterday{}}},
      {R"({"kind": "last24Hours"})", {DateRange::Last24Hours{}}},
      {R"({"kind": "thisWeek", "count": 3})", {DateRange::ThisWeek{}}},
      {R"({"kind": "thisMonth"})", {DateRange::ThisMonth{}}},
      {R"({"kind": "thisYear"})", {DateRange::ThisYear{}}},
      {R"({"kind": "any"})", {}},
      {R"({"kind": "Today"})", {}},
      {R"({"kind": 3})", {}},
      {R"({"kind": {"today": null}})", {}},
      {R"({})", {}},
      {R"("today")", {}},
      {R"(null)", {}},
      {R"({"kind": "last", "count": 0, "unit": "weeks"})", last(1, DateUnit::Weeks)},
      {R"({"kind": "last", "count": -5, "unit": "days"})", last(1, DateUnit::Days)},
      {R"({"kind": "last", "count": 99999, "unit": "months"})", last(1200, DateUnit::Months)},
      {R"({"kind": "last", "count": 99999, "unit": "weeks"})", last(5200, DateUnit::Weeks)},
      {R"({"kind": "last", "count": 9223372036854775807})", last(36500, DateUnit::Days)},
      {R"({"kind": "last", "count": 9223372036854775808})", last(7, DateUnit::Days)},
      {R"({"kind": "last", "count": 3.0, "unit": "weeks"})", last(7, DateUnit::Weeks)},
      {R"({"kind": "last", "count": "3"})", last(7, DateUnit::Days)},
      {R"({"kind": "last", "count": 3})", last(3, DateUnit::Days)},
      {R"({"kind": "last", "count": 3, "unit": "Months"})", last(3, DateUnit::Days)},
      {R"({"kind": "last", "count": 3, "unit": {"months": null}})", last(3, DateUnit::Days)},
      {R"({"kind": "last"})", last(7, DateUnit::Days)},
      {R"({"kind": "range", "from": "2024-03-01", "to": "2024-03-10"})",
       range(IsoDate{2024, 3, 1}, IsoDate{2024, 3, 10})},
      {R"({"kind": "range", "from": "2024-03-01", "to": 5})", range(IsoDate{2024, 3, 1}, std::nullopt)},
      {R"({"kind": "range", "from": "junk", "to": "2024-02-31"})", range(std::nullopt, IsoDate{2024, 2, 31})},
      {R"({"kind": "range", "from": "junk"})", {}},
      {R"({"kind": "range"})", {}},
  };
  for (const auto& c : cases) {
    auto json = parse_json(c.json);
    ASSERT_TRUE(json.has_value()) << c.json;
    EXPECT_EQ(deserialize_date_range(*json), c.expected) << c.json;
  }
}

TEST(DateRangeJson, WritesKeysInByteOrderAndReadsBack) {
  struct Case {
    DateRange range;
    const char* json;
  };
  const Case cases[] = {
      {{}, R"({"kind":"any"})"},
      {{DateRange::Today{}}, R"({"kind":"today"})"},
      {{DateRange::Yesterday{}}, R"({"kind":"yesterday"})"},
      {{DateRange::Last24Hours{}}, R"({"kind":"last24Hours"})"},
      {{DateRange::ThisWeek{}}, R"({"kind":"thisWeek"})"},
      {{DateRange::ThisMonth{}}, R"({"kind":"thisMonth"})"},
      {{DateRange::ThisYear{}}, R"({"kind":"thisYear"})"},
      {last(3, DateUnit::Weeks), R"({"count":3,"kind":"last","unit":"weeks"})"},
      {last(1200, DateUnit::Months), R"({"count":1200,"kind":"last","unit":"months"})"},
      {range(IsoDate{2024, 3, 1}, IsoDate{2024, 3, 10}), R"({"from":"2024-03-01","kind":"range","to":"2024-03-10"})"},
      {range(IsoDate{5, 1, 2}, std::nullopt), R"({"from":"0005-01-02","kind":"range"})"},
      {range(std::nullopt, IsoDate{2024, 2, 31}), R"({"kind":"range","to":"2024-02-31"})"},
      {range(IsoDate{123456, 12, 31}, std::nullopt), R"({"from":"123456-12-31","kind":"range"})"},
      // A negative year came from a number of 2^31 or more; it is written back as that.
      {range(IsoDate{-1, 1, 1}, std::nullopt), R"({"from":"4294967295-01-01","kind":"range"})"},
  };
  for (const auto& c : cases) {
    Json json = date_range_to_json(c.range);
    EXPECT_EQ(json_to_compact_text(json), c.json);
    EXPECT_EQ(deserialize_date_range(json), c.range) << c.json;
  }
  // The one range that does not read back as itself filters the same.
  Json empty_range = date_range_to_json(range(std::nullopt, std::nullopt));
  EXPECT_EQ(json_to_compact_text(empty_range), R"({"kind":"range"})");
  EXPECT_EQ(deserialize_date_range(empty_range), DateRange{});
  EXPECT_EQ(date_range_kind_json("thisWeek"), Json(JsonObject{{"kind", Json("thisWeek")}}));
}

TEST(DateRangeSpan, FallsOnTheCallersMidnights) {
  const double sunday = calendar_ms(2024, 3, 10, 15, 30);
  const double monday = calendar_ms(2024, 3, 4, 10, 0);
  const double none = std::numeric_limits<double>::quiet_NaN();  // marks "no bound"
  struct Case {
    const char* name;
    DateRange range;
    double now;
    double start;
    double end;
  };
  const Case cases[] = {
      {"any", {}, sunday, none, none},
      {"today", {DateRange::Today{}}, sunday, calendar_ms(2024, 3, 10), none},
      {"yesterday ends at today's midnight", {DateRange::Yesterday{}}, sunday, calendar_ms(2024, 3, 9),
       calendar_ms(2024, 3, 10)},
      {"last 24 hours keeps the fraction", {DateRange::Last24Hours{}}, sunday + 0.25,
       sunday + 0.25 - 86'400'000, none},
      {"this week on a Sunday", {DateRange::ThisWeek{}}, sunday, calendar_ms(2024, 3, 4), none},
      {"this week on a Monday", {DateRange::ThisWeek{}}, monday, calendar_ms(2024, 3, 4), none},
      {"this week across a year", {DateRange::ThisWeek{}}, calendar_ms(2025, 1, 1, 8), calendar_ms(2024, 12, 30), none},
      {"this month", {DateRange::ThisMonth{}}, sunday, calendar_ms(2024, 3, 1), none},
      {"this year", {DateRange::ThisYear{}}, sunday, calendar_ms(2024, 1, 1), none},
      {"last 3 days", last(3, DateUnit::Days), sunday, calendar_ms(2024, 3, 7, 15, 30), none},
      {"last 0 days counts as 1", last(0, DateUnit::Days), sunday, calendar_ms(2024, 3, 9, 15, 30), none},
      {"last 99999 days counts as 36500", last(99999, DateUnit::Days), sunday,
       sunday - 36'500.0 * 86'400'000, none},
      {"last 2 weeks", last(2, DateUnit::Weeks), sunday, calendar_ms(2024, 2, 25, 15, 30), none},
      {"last month into a leap February", last(1, DateUnit::Months), calendar_ms(2024, 3, 31, 10),
       calendar_ms(2024, 2, 29, 10), none},
      {"last month into a short February", last(1, DateUnit::Months), calendar_ms(2023, 3, 31, 10),
       calendar_ms(2023, 2, 28, 10), none},
      {"last 14 months across years", last(14, DateUnit::Months), calendar_ms(2024, 1, 31, 6),
       calendar_ms(2022, 11, 30, 6), none},
      {"last months before the calendar's start is now", last(1200, DateUnit::Months),
       calendar_ms(-262'100, 6, 15, 5), calendar_ms(-262'100, 6, 15, 5), none},
      {"range in reverse is swapped", range(IsoDate{2024, 3, 10}, IsoDate{2024, 3, 1}), sunday,
       calendar_ms(2024, 3, 1), calendar_ms(2024, 3, 11)},
      {"range from only", range(IsoDate{2024, 3, 10}, std::nullopt), sunday, calendar_ms(2024, 3, 10), none},
      {"range to only, across a year", range(std::nullopt, IsoDate{2024, 12, 31}), sunday, none,
       calendar_ms(2025, 1, 1)},
      {"a day that does not exist bounds nothing", range(std::nullopt, IsoDate{2024, 2, 31}), sunday, none,
       none},
      {"a missing day is compared as held", range(IsoDate{2024, 2, 31}, IsoDate{2024, 3, 1}), sunday, none,
       calendar_ms(2024, 3, 2)},
      {"no day after the calendar's last", range(IsoDate{262'142, 12, 30}, IsoDate{262'142, 12, 31}), sunday,
       calendar_ms(262'142, 12, 30), none},
      {"a year beyond the calendar", range(IsoDate{300'000, 1, 1}, std::nullopt), sunday, none, none},
      {"before 1970 days start at their own midnight", {DateRange::Today{}}, -1, -86'400'000, none},
      {"now is truncated to whole milliseconds", {DateRange::Today{}}, -0.5, 0, none},
      {"not a number is 1970", {DateRange::Today{}}, std::numeric_limits<double>::quiet_NaN(), 0, none},
      {"beyond the calendar is 1970", {DateRange::ThisYear{}}, 1e300, 0, none},
      {"beyond the calendar, last days", last(1, DateUnit::Days), -1e300, -86'400'000, none},
      {"beyond the calendar, last 24 hours uses now as given", {DateRange::Last24Hours{}}, 1e300,
       1e300 - 86'400'000, none},
  };
  auto bound = [](double value) { return std::isnan(value) ? std::nullopt : std::optional<double>(value); };
  for (const auto& c : cases) {
    DateSpan span = date_range_span(c.range, c.now);
    EXPECT_EQ(span.start, bound(c.start)) << c.name;
    EXPECT_EQ(span.end, bound(c.end)) << c.name;
  }
}

TEST(DateRangeLabel, NamesEveryChoice) {
  struct Case {
    DateRange range;
    const char* label;
  };
  const Case cases[] = {
      {{}, "Any Date"},
      {{DateRange::Today{}}, "Today"},
      {{DateRange::Yesterday{}}, "Yesterday"},
      {{DateRange::Last24Hours{}}, "Last 24 Hours"},
      {{DateRange::ThisWeek{}}, "This Week"},
      {{DateRange::ThisMonth{}}, "This Month"},
      {{DateRange::ThisYear{}}, "This Year"},
      {last(1, DateUnit::Days), "Last 1 Day"},
      {last(1, DateUnit::Weeks), "Last 1 Week"},
      {last(1, DateUnit::Months), "Last 1 Month"},
      {last(3, DateUnit::Days), "Last 3 Days"},
      {last(0, DateUnit::Weeks), "Last 0 Weeks"},
      {last(1200, DateUnit::Months), "Last 1,200 Months"},
      {range(IsoDate{2024, 3, 10}, IsoDate{2024, 3, 1}), "1 Mar \u2013 10 Mar 2024"},
      {range(IsoDate{2024, 12, 30}, IsoDate{2025, 1, 2}), "30 Dec 2024 \u2013 2 Jan 2025"},
      {range(IsoDate{2024, 3, 3}, IsoDate{2024, 3, 9}), "3 Mar \u2013 9 Mar 2024"},
      {range(IsoDate{2024, 1, 5}, IsoDate{2024, 1, 5}), "5 Jan 2024"},
      {range(IsoDate{2024, 1, 5}, std::nullopt), "From 5 Jan 2024"},
      {range(std::nullopt, IsoDate{2024, 2, 31}), "Until 2024-02-31"},
      {range(IsoDate{2024, 2, 31}, IsoDate{2024, 3, 5}), "2024-02-31 \u2013 5 Mar 2024"},
      {range(std::nullopt, std::nullopt), "Any Date"},
  };
  for (const auto& c : cases) EXPECT_EQ(date_range_label(c.range), c.label);
}

TEST(FormatShortDate, WritesMissingDaysNumerically) {
  struct Case {
    IsoDate date;
    bool with_year;
    const char* text;
  };
  const Case cases[] = {
      {{2024, 1, 5}, false, "5 Jan"},
      {{2024, 1, 5}, true, "5 Jan 2024"},
      {{2024, 12, 31}, true, "31 Dec 2024"},
      {{2024, 2, 29}, true, "29 Feb 2024"},
      {{2023, 2, 29}, false, "2023-02-29"},
      {{2024, 2, 31}, false, "2024-02-31"},
      {{2024, 4, 31}, true, "2024-04-31"},
      {{5, 6, 7}, true, "7 Jun 5"},
      {{300'000, 1, 5}, true, "300000-01-05"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_short_date(c.date, c.with_year), c.text);
}

}  // namespace
}  // namespace fotarium::core
