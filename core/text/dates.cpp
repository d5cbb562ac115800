#include "core/text/dates.h"

#include "core/persist/data_folders.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ctime>
#include <unordered_map>

namespace fotarium::core {

namespace {

constexpr std::string_view kEnDash = "\u2013";

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kBucketMs = 900'000;
constexpr std::int64_t kBucketsPerDay = ms_per_day / kBucketMs;
constexpr std::size_t kOffsetCacheLimit = 20'000;

// The UTC offset of the process's time zone, daylight saving included, at an instant
// given in whole seconds; 0 outside the supported calendar.
std::int64_t utc_offset_ms_at(std::int64_t utc_seconds) {
  std::time_t instant = static_cast<std::time_t>(utc_seconds);
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

std::string hours_and_minutes(std::uint32_t seconds_of_day) {
  return fmt::format("{:02}:{:02}", seconds_of_day / 3600, seconds_of_day / 60 % 60);
}

std::string day_and_short_month(const CalendarDate& date) {
  return fmt::format("{} {}", date.day, short_month_names[date.month - 1]);
}

// Reads exactly `count` ASCII digits at `pos`.
bool read_digits(std::string_view text, std::size_t& pos, std::size_t count, std::uint32_t& out) {
  if (text.size() - pos < count) return false;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  pos += count;
  out = value;
  return true;
}

bool read_char(std::string_view text, std::size_t& pos, char expected) {
  if (pos >= text.size() || text[pos] != expected) return false;
  ++pos;
  return true;
}

// One of the date-time forms of metadata: year, month and day joined by `date_separator`,
// then `time_separator`, then hours, minutes and seconds joined by ":", and for the ISO
// form an optional fraction of a second after a point.
struct DateTimePattern {
  char date_separator;
  char time_separator;
  bool fraction;
};

constexpr std::array<DateTimePattern, 4> kDateTimePatterns{{
    {'-', 'T', true},
    {'-', 'T', false},
    {':', ' ', false},
    {'-', ' ', false},
}};

std::optional<double> match_date_time(std::string_view text, const DateTimePattern& pattern) {
  std::size_t pos = 0;
  std::uint32_t year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
  bool matched = read_digits(text, pos, 4, year) && read_char(text, pos, pattern.date_separator) &&
                 read_digits(text, pos, 2, month) && read_char(text, pos, pattern.date_separator) &&
                 read_digits(text, pos, 2, day) && read_char(text, pos, pattern.time_separator) &&
                 read_digits(text, pos, 2, hours) && read_char(text, pos, ':') &&
                 read_digits(text, pos, 2, minutes) && read_char(text, pos, ':') &&
                 read_digits(text, pos, 2, seconds);
  if (!matched) return std::nullopt;

  // Digits past the third are below a millisecond and are dropped.
  std::int64_t milliseconds = 0;
  if (pattern.fraction && read_char(text, pos, '.')) {
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      if (digits < 3) milliseconds = milliseconds * 10 + (text[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    for (; digits < 3; ++digits) milliseconds *= 10;
  }
  if (pos != text.size()) return std::nullopt;

  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  std::int64_t seconds_of_day = hours * 3600 + minutes * 60 + seconds;
  return static_cast<double>(days_from_civil(year, month, day) * ms_per_day + seconds_of_day * 1000 + milliseconds);
}

// An unsigned number as the release feed writes its fields: an optional "+", then digits.
std::optional<std::uint32_t> read_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

double utc_to_local_ms(double utc_ms) {
  // Every view sorts, groups and filters by local day, once per file: one probe of this
  // thread's map replaces the zone lookup, and the limit bounds its memory.
  thread_local std::unordered_map<std::int64_t, std::int64_t> offsets;

  const std::int64_t bucket = saturating_i64(std::floor(utc_ms / static_cast<double>(kBucketMs)));
  if (auto found = offsets.find(bucket); found != offsets.end()) return utc_ms + static_cast<double>(found->second);

  constexpr std::int64_t kFirstBucket = first_calendar_day * kBucketsPerDay;
  constexpr std::int64_t kLastBucket = (last_calendar_day + 1) * kBucketsPerDay - 1;
  const std::int64_t offset =
      bucket < kFirstBucket || bucket > kLastBucket ? 0 : utc_offset_ms_at(bucket * (kBucketMs / 1000));
  if (offsets.size() > kOffsetCacheLimit) offsets.clear();
  offsets.emplace(bucket, offset);
  return utc_ms + static_cast<double>(offset);
}

double now_local_ms() { return utc_to_local_ms(now_ms()); }

CalendarDateTime local_ms_to_date_time(double local_ms) {
  const std::int64_t ms = saturating_i64(local_ms);
  const std::int64_t seconds = floor_div(ms, 1000);
  const std::int64_t days = floor_div(seconds, kSecondsPerDay);
  if (days < first_calendar_day || days > last_calendar_day) return {};
  CalendarDateTime out;
  out.date = civil_from_days(days);
  out.seconds_of_day = static_cast<std::uint32_t>(seconds - days * kSecondsPerDay);
  out.nanoseconds = static_cast<std::uint32_t>((ms - seconds * 1000) * 1'000'000);
  return out;
}

std::string format_date(double local_ms) {
  const CalendarDate date = local_ms_to_date_time(local_ms).date;
  return fmt::format("{} {} {}", date.day, short_month_names[date.month - 1], date.year);
}

std::string format_date_time(double local_ms) {
  const CalendarDateTime time = local_ms_to_date_time(local_ms);
  return fmt::format("{} {} {} at {}", time.date.day, short_month_names[time.date.month - 1], time.date.year,
                     hours_and_minutes(time.seconds_of_day));
}

std::string format_month_year(double local_ms) {
  const CalendarDate date = local_ms_to_date_time(local_ms).date;
  return fmt::format("{} {}", month_names[date.month - 1], date.year);
}

std::optional<std::string> format_time_span(std::span<const double> local_times) {
  std::optional<double> earliest;
  std::optional<double> latest;
  for (double time : local_times) {
    if (std::isnan(time)) continue;
    if (!earliest || time < *earliest) earliest = time;
    if (!latest || time > *latest) latest = time;
  }
  if (!earliest || !std::isfinite(*earliest) || *earliest <= 0) return std::nullopt;

  const CalendarDateTime first = local_ms_to_date_time(*earliest);
  const CalendarDateTime last = local_ms_to_date_time(*latest);
  if (first.date == last.date) {
    std::string from = hours_and_minutes(first.seconds_of_day);
    std::string to = hours_and_minutes(last.seconds_of_day);
    if (from == to) return fmt::format("{}, {}", day_and_short_month(first.date), from);
    return fmt::format("{}, {}{}{}", day_and_short_month(first.date), from, kEnDash, to);
  }
  if (first.date.year == last.date.year && first.date.month == last.date.month) {
    return fmt::format("{}{}{} {}", first.date.day, kEnDash, last.date.day, short_month_names[first.date.month - 1]);
  }
  return fmt::format("{} {} {}", day_and_short_month(first.date), kEnDash, day_and_short_month(last.date));
}

std::optional<double> parse_date_time_text(std::string_view text) {
  text = trim_white_space(text);
  for (const DateTimePattern& pattern : kDateTimePatterns) {
    if (auto parsed = match_date_time(text, pattern)) return parsed;
  }
  return std::nullopt;
}

std::optional<double> parse_rfc3339_utc_ms(std::string_view text) {
  // Fixed-width fields of ASCII digits, each checked against its range.
  auto field = [&](std::size_t at, std::size_t width) -> std::optional<std::uint32_t> {
    if (at + width > text.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text.substr(at, width)) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
  };
  auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 || *minute > 59 ||
      *second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  double fraction_ms = 0;
  if (at < text.size() && text[at] == '.') {
    double scale = 100;
    std::size_t digits = 0;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
      fraction_ms += (text[at] - '0') * scale;
      scale /= 10;
    }
    if (digits == 0) return std::nullopt;
  }
  std::int64_t offset_minutes = 0;
  if (at + 1 == text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
    auto offset_hours = field(at + 1, 2), offset_mins = field(at + 4, 2);
    if (!offset_hours || !offset_mins || *offset_hours > 23 || *offset_mins > 59) return std::nullopt;
    offset_minutes = static_cast<std::int64_t>(*offset_hours * 60 + *offset_mins) * (text[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;  // no zone, or something after it
  }
  const std::int64_t seconds = days_from_civil(*year, *month, *day) * kSecondsPerDay + *hour * 3600 +
                               *minute * 60 + std::min<std::uint32_t>(*second, 59) - offset_minutes * 60;
  return static_cast<double>(seconds) * 1000 + std::floor(fraction_ms);
}

std::optional<std::string> format_release_date(std::optional<std::string_view> published_at) {
  if (!published_at) return std::nullopt;
  const std::string_view text = *published_at;

  const std::size_t first_dash = text.find('-');
  if (first_dash == std::string_view::npos) return std::nullopt;
  const std::string_view year = text.substr(0, first_dash);
  if (year.size() != 4 || !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }

  const std::size_t second_dash = text.find('-', first_dash + 1);
  if (second_dash == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint32_t> month = read_unsigned(text.substr(first_dash + 1, second_dash - first_dash - 1));
  if (!month || *month < 1 || *month > 12) return std::nullopt;

  // Only the two characters after the second "-" make the day, so a whole timestamp
  // (2024-01-05T12:00:00Z) reads too. Non-ASCII bytes there fail as digits.
  const std::string_view rest = text.substr(second_dash + 1);
  if (rest.size() < 2) return std::nullopt;
  const std::optional<std::uint32_t> day = read_unsigned(rest.substr(0, 2));
  if (!day || *day < 1 || *day > 31) return std::nullopt;

  return fmt::format("{} {} {}", *day, month_names[*month - 1], year);
}

}  // namespace fotarium::core
