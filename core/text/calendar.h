// Calendar arithmetic on the proleptic Gregorian calendar, with days counted from
// 1970-01-01. The catalogue supports years -262,143 to 262,142.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fotarium::core {

struct CalendarDate {
  std::int32_t year = 1970;
  std::uint32_t month = 1;  // 1 to 12
  std::uint32_t day = 1;    // 1 to 31
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

inline constexpr std::int64_t ms_per_day = 86'400'000;
inline constexpr std::int64_t first_calendar_year = -262'143;
inline constexpr std::int64_t last_calendar_year = 262'142;

inline constexpr std::array<std::string_view, 12> month_names = {
    "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
    "December"};
inline constexpr std::array<std::string_view, 12> short_month_names = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr bool is_leap_year(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days of a month (1 to 12) of a year.
constexpr std::uint32_t days_in_month(std::int64_t year, std::uint32_t month) {
  constexpr std::uint32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

// Whether year, month and day form a day of the calendar (February 29 only in leap years).
constexpr bool valid_calendar_date(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

// Days since 1970-01-01 of a date (month 1 to 12; the day is not checked against the
// month, so the 31st of February counts on into March).
constexpr std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  year -= month <= 2 ? 1 : 0;
  std::int64_t era = floor_div(year, 400);
  auto year_of_era = static_cast<std::uint32_t>(year - era * 400);
  std::uint32_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  std::uint32_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146'097 + static_cast<std::int64_t>(day_of_era) - 719'468;
}

// The date of a day count since 1970-01-01, within the supported years.
constexpr CalendarDate civil_from_days(std::int64_t days) {
  days += 719'468;
  std::int64_t era = floor_div(days, 146'097);
  auto day_of_era = static_cast<std::uint32_t>(days - era * 146'097);
  std::uint32_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  std::uint32_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  std::uint32_t shifted_month = (5 * day_of_year + 2) / 153;
  std::uint32_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  std::uint32_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<std::int32_t>(year), month, day};
}

inline constexpr std::int64_t first_calendar_day = days_from_civil(first_calendar_year, 1, 1);
inline constexpr std::int64_t last_calendar_day = days_from_civil(last_calendar_year, 12, 31);

static_assert(days_from_civil(1970, 1, 1) == 0);
static_assert(days_from_civil(2000, 3, 1) == 11'017);
static_assert(civil_from_days(-1).year == 1969 && civil_from_days(-1).day == 31);

}  // namespace fotarium::core
