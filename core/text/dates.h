// Dates and times as the catalogue keeps and shows them.
//
// Two kinds of time value, both floating milliseconds since 1970-01-01 00:00:00:
// UTC instants (the clock, file modification times, project creation and scan times)
// and local wall-clock readings (capture times, and everything shown, grouped by day or
// compared with typed dates), which carry no zone. `utc_to_local_ms` turns the first kind
// into the second; every formatter here takes local milliseconds and does no zone
// arithmetic of its own, on the proleptic Gregorian calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/text/calendar.h"

namespace fotarium::core {

struct CalendarDateTime {
  CalendarDate date;
  std::uint32_t seconds_of_day = 0;  // 0 to 86,399
  std::uint32_t nanoseconds = 0;     // 0 to 999,999,999
  friend bool operator==(const CalendarDateTime&, const CalendarDateTime&) = default;
};

// The local wall-clock reading of a UTC instant under the process's time zone. The zone
// offset is looked up once per quarter hour per thread (taken at the quarter hour's
// start) and kept in that thread's cache, which is emptied when it passes 20,000 entries.
double utc_to_local_ms(double utc_ms);

// The clock as local milliseconds.
double now_local_ms();

// "15 Jan 2024"; out of range or not-a-number gives "1 Jan 1970".
std::string format_date(double local_ms);
// "15 Jan 2024 at 09:05".
std::string format_date_time(double local_ms);
// "January 2024", the title of a month's group.
std::string format_month_year(double local_ms);
// "15 Jan, 09:05–17:30", "15 Jan, 09:05", "3–5 Jan" or "30 Jan – 2 Feb" for the earliest
// and latest of the times (not-a-number ignored); none when the earliest is not above 0.
std::optional<std::string> format_time_span(std::span<const double> local_times);

// The calendar reading of local milliseconds (whole milliseconds; not-a-number counts as
// 0, and a day beyond the years -262,143 to 262,142 reads as 1970-01-01 00:00:00).
CalendarDateTime local_ms_to_date_time(double local_ms);

// A date-time text of metadata as local milliseconds: 2024-01-05T10:20:30(.5),
// 2024:01:05 10:20:30 (Exif) or 2024-01-05 10:20:30, the whole text, no zone.
std::optional<double> parse_date_time_text(std::string_view text);

// An RFC 3339 date-time ("2024-01-05T10:20:30Z", "2024-01-05t10:20:30.25+05:30") as UTC
// milliseconds: the whole text, seconds required, a zone required ("Z" or ±hh:mm), a leap
// second (:60) read as :59.
std::optional<double> parse_rfc3339_utc_ms(std::string_view text);

// The release manifest's publishedAt (2024-01-05, 2024-01-05T12:00:00Z) as "5 January 2024".
std::optional<std::string> format_release_date(std::optional<std::string_view> published_at);

}  // namespace fotarium::core
