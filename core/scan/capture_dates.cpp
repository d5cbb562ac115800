#include "core/scan/capture_dates.h"

#include <algorithm>
#include <array>
#include <ctime>

#include <fmt/format.h>

#include "core/text/calendar.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

constexpr std::size_t kDateTimeBytes = 19;
constexpr std::int64_t kSecondsPerDay = 86'400;

bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::int64_t wall_clock_seconds(const CalendarDateTime& reading) {
  return days_from_civil(reading.date.year, reading.date.month, reading.date.day) * kSecondsPerDay +
         reading.seconds_of_day;
}

// The zone's offset from UTC in seconds at an instant; none when the C library can't
// tell.
std::optional<std::int64_t> local_offset_at(std::int64_t utc_seconds) {
  const auto instant = static_cast<std::time_t>(utc_seconds);
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
  return static_cast<std::int64_t>(local.tm_gmtoff);
}

// The instant at which the process's time zone shows the wall-clock reading. The
// instant lies within a day of the reading taken as UTC, so the candidates are the
// offsets that the zone has from a day before that to a day after, sampled every six
// hours (no zone changes its offset twice within six hours). A candidate holds when the
// zone really has that offset at the instant it gives. Of two that hold (clocks going
// back) the earlier wins; with none (clocks going forward) the reading counts as UTC.
std::int64_t local_wall_clock_to_utc(std::int64_t wall_seconds) {
  constexpr std::int64_t kStep = 6 * 3600;
  std::array<std::int64_t, 9> candidates{};
  std::size_t count = 0;
  for (std::int64_t step = -4; step <= 4; ++step) {
    const std::optional<std::int64_t> offset = local_offset_at(wall_seconds + step * kStep);
    if (!offset || std::find(candidates.begin(), candidates.begin() + count, *offset) != candidates.begin() + count) {
      continue;
    }
    candidates[count++] = *offset;
  }
  std::optional<std::int64_t> earliest;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t instant = wall_seconds - candidates[i];
    if (local_offset_at(instant) != candidates[i]) continue;
    if (!earliest || instant < *earliest) earliest = instant;
  }
  return earliest.value_or(wall_seconds);
}

double seconds_to_ms(std::int64_t seconds) { return static_cast<double>(seconds) * 1000.0; }

}  // namespace

std::optional<CalendarDateTime> parse_leading_date_time(std::string_view text) {
  text = trim_white_space(text);
  if (text.size() < kDateTimeBytes) return std::nullopt;
  if (text.size() > kDateTimeBytes && is_utf8_continuation(text[kDateTimeBytes])) return std::nullopt;
  // The three forms are those of metadata texts without a zone, all 19 bytes long.
  const std::optional<double> wall_ms = parse_date_time_text(text.substr(0, kDateTimeBytes));
  if (!wall_ms) return std::nullopt;
  return local_ms_to_date_time(*wall_ms);
}

std::optional<std::int32_t> parse_zone_offset(std::string_view text) {
  text = trim_white_space(text);
  while (!text.empty() && text.front() == '\0') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  text = trim_white_space(text);
  if (text == "Z" || text == "z") return 0;
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return std::nullopt;

  const bool negative = text.front() == '-';
  const std::string_view rest = text.substr(1);
  if (rest.find(':') != std::string_view::npos && rest.size() != 5) return std::nullopt;
  std::string digits;
  for (char c : rest) {
    if (c == ':') continue;
    if (c < '0' || c > '9') return std::nullopt;
    digits += c;
  }
  if (digits.size() != 2 && digits.size() != 4) return std::nullopt;
  const int hours = (digits[0] - '0') * 10 + (digits[1] - '0');
  const int minutes = digits.size() == 4 ? (digits[2] - '0') * 10 + (digits[3] - '0') : 0;
  if (hours >= 15 || minutes >= 60) return std::nullopt;
  const std::int32_t seconds = hours * 3600 + minutes * 60;
  return negative ? -seconds : seconds;
}

std::optional<double> parse_capture_time(std::string_view date_text, std::optional<std::string_view> offset_text) {
  const std::optional<CalendarDateTime> reading = parse_leading_date_time(date_text);
  if (!reading) return std::nullopt;
  const std::int64_t wall_seconds = wall_clock_seconds(*reading);
  if (offset_text) {
    if (const std::optional<std::int32_t> offset = parse_zone_offset(*offset_text)) {
      return seconds_to_ms(wall_seconds - *offset);
    }
  }
  return seconds_to_ms(local_wall_clock_to_utc(wall_seconds));
}

std::optional<double> parse_time_with_zone(std::string_view text) {
  text = trim_white_space(text);
  const std::optional<CalendarDateTime> reading = parse_leading_date_time(text);
  if (!reading) return std::nullopt;
  const std::int64_t wall_seconds = wall_clock_seconds(*reading);

  std::size_t end = kDateTimeBytes;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
  const std::string_view zone = text.substr(end);
  if (zone.empty()) return seconds_to_ms(wall_seconds);
  const std::optional<std::int32_t> offset = parse_zone_offset(zone);
  if (!offset) return std::nullopt;
  return seconds_to_ms(wall_seconds - *offset);
}

std::string file_dates_summary(std::uint64_t dated) {
  if (dated == 0) return "Their dates already are the capture times.";
  if (dated == 1) return "1 file dated by its capture time";
  return fmt::format("{} files dated by their capture times", format_integer_grouped(static_cast<std::int64_t>(dated)));
}

}  // namespace fotarium::core
