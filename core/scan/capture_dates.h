// Capture times from the date texts of photos and videos, and the summary of a run of
// "Set Dates to Capture Time".
//
// A photo's EXIF date is a wall-clock reading, with its offset from UTC in a tag of its
// own when the camera wrote one; a video's QuickTime creation date is an ISO-style text,
// normally in UTC. Both become one UTC instant here: milliseconds since 1970-01-01
// 00:00:00 UTC, a whole number of seconds (fractions are not read).
//
// The catalogue's `captured` is a local wall-clock reading, as every date shown, grouped
// or filtered is: whatever stores a capture time stores `utc_to_local_ms` of the instant
// (core/text/dates.h), never the instant itself, or every date would shift by the zone offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/dates.h"

namespace fotarium::core {

// The date and time at the start of a text, trimmed of white space: its first 19 bytes
// read as 2023-05-01T12:34:56, 2023:05:01 12:34:56 or 2023-05-01 12:34:56 (fields of
// fixed width), naming a real date and time. Whatever follows is not looked at; a text
// whose 20th byte lies inside a character is refused. The result is the reading as it
// stands, with no zone (its nanoseconds are 0).
//
// Unlike `parse_date_time_text` of core/text/dates.h, which reads a whole text, fractions
// included, into local milliseconds.
std::optional<CalendarDateTime> parse_leading_date_time(std::string_view text);

// An offset from UTC in seconds east: "Z" or "z" is 0, otherwise a sign and hours, with
// or without minutes ("+02", "+0200", "+02:00", "-05:30"); hours below 15, minutes below
// 60. White space and NUL characters around it are ignored (EXIF pads with NULs).
std::optional<std::int32_t> parse_zone_offset(std::string_view text);

// The instant of a photo's EXIF date and optional offset text. Without a readable offset
// the date is read on the wall clock of the process's time zone with the zone's rules at
// that date: a reading that occurs twice (clocks going back) gives the earlier instant,
// one that never occurs (clocks going forward) is read as UTC.
std::optional<double> parse_capture_time(std::string_view date_text, std::optional<std::string_view> offset_text);

// The instant of a video's creation date: a date and time, optional fractional seconds
// (not used), then nothing (UTC) or an offset that `parse_zone_offset` reads
// ("2023-05-01T12:34:56.789Z", "2023-05-01T12:34:56+01:00"). Anything else gives none.
std::optional<double> parse_time_with_zone(std::string_view text);

// The report of setting files' dates to their capture times: "Their dates already are
// the capture times.", "1 file dated by its capture time", "1,234 files dated by their
// capture times".
std::string file_dates_summary(std::uint64_t dated);

}  // namespace fotarium::core
