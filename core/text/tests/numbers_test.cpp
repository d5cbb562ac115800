#include "core/text/numbers.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(NumberTexts, GroupsDigitsInThrees) {
  const std::pair<std::int64_t, std::string> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {-999, "-999"},
      {kMax, "9,223,372,036,854,775,807"},
      {kMin, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_integer_grouped(value), text) << value;
}

TEST(NumberTexts, SaturatesFloatsMadeIntegers) {
  const std::pair<double, std::int64_t> cases[] = {
      {kNaN, 0},     {2.9, 2},         {-2.9, -2},       {9.3e18, kMax},
      {-9.3e18, kMin}, {kInfinity, kMax}, {-kInfinity, kMin}, {-9223372036854775808.0, kMin},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(saturating_i64(value), expected) << value;
}

TEST(CountTexts, PluralsFollowTheYRuleOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"copy", "copies"},  {"entry", "entries"}, {"day", "days"},   {"key", "keys"},
      {"Guy", "Guys"},     {"TOY", "TOYs"},      {"y", "ys"},       {"box", "boxs"},
      {"photo", "photos"}, {"file", "files"},    {"Ay", "Aies"},    {"\u00e9y", "\u00e9ies"},
      {"", "s"},
  };
  for (const auto& [singular, plural] : cases) EXPECT_EQ(plural_noun(singular), plural) << singular;
}

TEST(CountTexts, CountsTakeTheNounInTheRightNumber) {
  struct Case {
    std::uint64_t count;
    std::string noun;
    std::string text;
  };
  const Case cases[] = {
      {1, "file", "1 file"},
      {0, "file", "0 files"},
      {12345, "file", "12,345 files"},
      {2, "copy", "2 copies"},
      {1, "copy", "1 copy"},
      {1000000, "photo", "1,000,000 photos"},
      // Beyond the signed range the count still reads as itself.
      {std::numeric_limits<std::uint64_t>::max(), "file", "18,446,744,073,709,551,615 files"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_count(c.count, c.noun), c.text) << c.count;
}

TEST(SizeTexts, ShowsBytesThenPowersOfThousand) {
  const std::pair<std::int64_t, std::string> cases[] = {
      {kMin, "0 bytes"},
      {-5, "0 bytes"},
      {0, "0 bytes"},
      {1, "1 byte"},
      {2, "2 bytes"},
      {999, "999 bytes"},
      {1000, "1 KB"},
      {1499, "1 KB"},
      {1500, "2 KB"},
      {2500, "3 KB"},  // an exact half goes away from zero
      {999499, "999 KB"},
      {999500, "1.0 MB"},
      {1000000, "1.0 MB"},
      {1050000, "1.1 MB"},
      {1250000, "1.3 MB"},
      {999999999, "1.00 GB"},
      {12345678901, "12.35 GB"},
      {1000000000000, "1.00 TB"},
      {999999999999999, "1.00 PB"},
      {1000000000000000, "1.00 PB"},
      {1000000000000000000, "1,000.00 PB"},
      {kMax, "9,223.37 PB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(format_size(bytes), text) << bytes;
}

TEST(DecimalTexts, TrimsZerosAndRoundsHalfAwayFromZero) {
  struct Case {
    double value;
    unsigned digits;
    std::string text;
  };
  const Case cases[] = {
      {1.50, 2, "1.5"},
      {2.0, 1, "2"},
      {9.96, 1, "10"},
      {-0.04, 1, "0"},
      {0.0, 2, "0"},
      {-0.001, 2, "0"},
      {-1.25, 3, "-1.25"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {9.5, 0, "10"},
      // Exact binary halves: the formatter alone would round these to even.
      {0.25, 1, "0.3"},
      {-0.25, 1, "-0.3"},
      {0.125, 2, "0.13"},
      {19.875, 2, "19.88"},
      {0.96875, 4, "0.9688"},
      // Not exact halves in binary: 0.35 is a little below, 1.005 too.
      {0.35, 1, "0.3"},
      {1.005, 2, "1"},
      {kNaN, 0, "0"},
      {1e300, 0, "9223372036854775807"},
      {-1e300, 0, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_decimal_trimmed(c.value, c.digits), c.text) << c.value << " " << c.digits;
}

TEST(DurationTexts, ShowsMinutesAndSecondsOrHours) {
  const std::pair<double, std::string> cases[] = {
      {0, "00:00"},
      {5, "00:05"},
      {59.999, "00:59"},
      {125, "02:05"},
      {3599, "59:59"},
      {3600, "1:00:00"},
      {3725, "1:02:05"},
      {36000, "10:00:00"},
      {-1, "00:00"},
      {kNaN, "00:00"},
      {kInfinity, "00:00"},
      {-kInfinity, "00:00"},
      {1e300, "2562047788015215:30:07"},  // saturated at the largest 64-bit count
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(format_clock_duration(seconds), text) << seconds;
}

TEST(TypedNumbers, ReadsDecimalsWithCommaAndMinusSign) {
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"1,5", 1.5},
      {"\u22122", -2.0},
      {" 3.25 ", 3.25},
      {"\u00a07\u2003", 7.0},  // no-break space and em space are white space too
      {"+4", 4.0},
      {"-0,75", -0.75},
      {"1e3", 1000.0},
      {"2.5E-1", 0.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e-400", 0.0},  // below the smallest float: zero, as the C library reads it
      {"1.234,5", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"1 000", std::nullopt},
      {"1.2.3", std::nullopt},
      {"inf", std::nullopt},
      {"NaN", std::nullopt},
      {"infinity", std::nullopt},
      {"1e400", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"\u0661", std::nullopt},  // an Arabic-Indic digit
      {"5 kg", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_decimal_text(text), value) << text;
}

TEST(TypedNumbers, ReadsDistancesInWholeClampedMetres) {
  const std::pair<std::string, std::optional<double>> cases[] = {
      {"2 km", 2000.0},
      {"2km", 2000.0},
      {"1,5KM", 1500.0},
      {"  3 Km  ", 3000.0},
      {"500", 500.0},
      {"500 m", 500.0},
      {"12.4 m", 12.0},
      {"12.5 m", 13.0},
      {"5 m", 10.0},
      {"0.004 km", 10.0},
      {"250 km", 100000.0},
      {"1e300 km", 100000.0},
      {"km", std::nullopt},
      {"m", std::nullopt},
      {"-3", std::nullopt},
      {"0", std::nullopt},
      {"0 km", std::nullopt},
      {"1e-400 km", std::nullopt},
      {"1 mm", std::nullopt},  // one "m" is dropped and "1 m" is not a number
      {"inf km", std::nullopt},
      {"nan", std::nullopt},
      {"5 miles", std::nullopt},
      {"\u22125 km", std::nullopt},  // U+2212 is not taken as a minus sign here
  };
  for (const auto& [text, metres] : cases) EXPECT_EQ(parse_distance_metres(text), metres) << text;
}

TEST(Labels, ExportEntryCountsImages) {
  const std::pair<std::uint64_t, std::string> cases[] = {
      {1, "Export Image\u2026"},
      {0, "Export 0 Images\u2026"},
      {2, "Export 2 Images\u2026"},
      {1200, "Export 1,200 Images\u2026"},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(export_images_label(count), text) << count;
}

}  // namespace
}  // namespace fotarium::core

namespace fotarium::core {
namespace {

// Expected values from python3: math.floor(float(rest) * factor + 0.5) after the same
// trimming, lower-casing, "," to "." and unit suffix, none unless finite and above 0. The
// result is not held to the radius range.
TEST(Distances, ParsedLikePythonsFloatWithExponentsAndCommas) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1,5 km", 1500},    {"1.5KM", 1500},    {" 1500 m ", 1500}, {"750", 750},         {"1e3", 1000},
      {"1.5e3 m", 1500},   {"2E1 km", 20000},  {"1,25e2m", 125},   {"0.2 m", 0},          {"500 km", 500000},
      {"0.4", 0},          {"0.5", 1},         {"2.5", 3},         {".5km", 500},         {"5.km", 5000},
      {"abc", std::nullopt}, {"0", std::nullopt}, {"-5 m", std::nullopt}, {"\u22125 m", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt}, {"km", std::nullopt},
      {"m", std::nullopt},
  };
  for (const auto& [text, metres] : cases) EXPECT_EQ(parse_distance(text), metres) << text;
}

// Expected values from python3: Decimal(r) / 1000 quantized to 0.1 with ROUND_HALF_EVEN. On
// every row that is not an exact tie this is also '%.1f' % (r / 1000); on the ties marked
// '%.1f' reads the binary fraction instead (1150 / 1000 is 1.149999…, "1.1").
TEST(Distances, WrittenInMetresOrKilometresWithDecimalTiesToEven) {
  const std::pair<double, const char*> cases[] = {
      {10, "10 m"},          {250, "250 m"},        {999, "999 m"},         {1000, "1 km"},
      {1001, "1.0 km"},      {1049, "1.0 km"},      {1050, "1.0 km"},  // '%.1f': 1.1
      {1051, "1.1 km"},      {1150, "1.2 km"},  // '%.1f': 1.1
      {1250, "1.2 km"},      {1350, "1.4 km"},      {1450, "1.4 km"},       {1500, "1.5 km"},
      {1550, "1.6 km"},      {1949, "1.9 km"},      {1950, "2.0 km"},  // '%.1f': 1.9
      {1960, "2.0 km"},      {2000, "2 km"},        {2050, "2.0 km"},       {2250, "2.2 km"},
      {9950, "10.0 km"},  // '%.1f': 9.9
      {9999, "10.0 km"},     {12345, "12.3 km"},    {12350, "12.4 km"},  // '%.1f': 12.3
      {12450, "12.4 km"},    {99950, "100.0 km"},   {100000, "100 km"},
  };
  for (auto [metres, text] : cases) EXPECT_EQ(format_distance(metres), text) << metres;
}

}  // namespace
}  // namespace fotarium::core
