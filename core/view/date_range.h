// The library view's date filter: a relative choice (today, this week, the last 3
// months, ...) or a range between two calendar days. It lives in each project's view
// filters and so in settings.json, read leniently and written as a small JSON object.
//
// Spans carry no time zone: the caller passes "now" on the wall-clock scale it compares
// with (the library view passes local milliseconds), so day, week, month and year
// boundaries fall at that scale's midnight.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/persist/json.h"

namespace fotarium::core {

// A calendar day as typed or stored: the month is 1 to 12 and the day 1 to 31, but the
// day is not checked against the month's length, so 31 February can be held.
struct IsoDate {
  std::int32_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  friend bool operator==(const IsoDate&, const IsoDate&) = default;
  friend auto operator<=>(const IsoDate&, const IsoDate&) = default;
};

// Reads "2024-03-01" and its looser spellings: the text is cut at every "-", each piece
// trimmed and read as a decimal number (an optional "+"), unreadable or empty pieces
// skipped; exactly three numbers must remain, the month 1 to 12 and the day 1 to 31.
// The year is the low 32 bits of the first number. Never fails; none when unreadable.
std::optional<IsoDate> parse_iso_date(std::string_view text);

enum class DateUnit : std::uint8_t { Days, Weeks, Months };

// "days", "weeks", "months".
std::string_view to_string(DateUnit unit);

struct DateRange {
  struct Any {
    friend bool operator==(Any, Any) = default;
  };
  struct Today {
    friend bool operator==(Today, Today) = default;
  };
  struct Yesterday {
    friend bool operator==(Yesterday, Yesterday) = default;
  };
  struct Last24Hours {
    friend bool operator==(Last24Hours, Last24Hours) = default;
  };
  struct ThisWeek {
    friend bool operator==(ThisWeek, ThisWeek) = default;
  };
  struct ThisMonth {
    friend bool operator==(ThisMonth, ThisMonth) = default;
  };
  struct ThisYear {
    friend bool operator==(ThisYear, ThisYear) = default;
  };
  // The last `count` days, weeks or months up to now.
  struct Last {
    std::uint32_t count = 7;
    DateUnit unit = DateUnit::Days;
    friend bool operator==(const Last&, const Last&) = default;
  };
  // From midnight of `from` to the end of `to`; a missing side is open.
  struct Range {
    std::optional<IsoDate> from;
    std::optional<IsoDate> to;
    friend bool operator==(const Range&, const Range&) = default;
  };

  std::variant<Any, Today, Yesterday, Last24Hours, ThisWeek, ThisMonth, ThisYear, Last, Range> value;

  friend bool operator==(const DateRange&, const DateRange&) = default;
};

// The largest count of a Last range for each unit: 36500 days, 5200 weeks, 1200 months.
std::uint32_t date_unit_count_limit(DateUnit unit);

// Whether the range filters nothing out: Any, or a Range with neither day set.
bool date_range_restricts_nothing(const DateRange& range);

// Reads the stored form. Never fails: anything unreadable falls back (the whole value
// to Any, the unit to days, the count to 7, a day to unset).
DateRange deserialize_date_range(const Json& value);

// The stored form: {"kind": name} for the choices without data; "count", "kind", "unit"
// for Last; "kind" and the set days of "from" and "to" for Range.
Json date_range_to_json(const DateRange& range);

// {"kind": name}.
Json date_range_kind_json(std::string_view name);

// The times that a date range lets through, in milliseconds on the caller's scale: a
// time t is inside when it is not before `start` (if any) and before `end` (if any).
struct DateSpan {
  std::optional<double> start;
  std::optional<double> end;
  friend bool operator==(const DateSpan&, const DateSpan&) = default;
};

DateSpan date_range_span(const DateRange& range, double now);

// "Any Date", "Today", "Last 3 Weeks", "1 Mar – 10 Mar 2024", "From 5 Jan 2024", ...
std::string date_range_label(const DateRange& range);

// "5 Jan", or "5 Jan 2024" with the year. A day that does not exist in the calendar
// (31 February) is written in its stored numeric form, 2024-02-31, either way.
std::string format_short_date(const IsoDate& date, bool with_year);

}  // namespace fotarium::core
