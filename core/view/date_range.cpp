#include "core/view/date_range.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/text/calendar.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {


bool date_exists(const IsoDate& date) {
  return date.year >= first_calendar_year && date.year <= last_calendar_year && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

double midnight_ms(std::int64_t day) { return static_cast<double>(day * ms_per_day); }

// A float of milliseconds as a whole count: truncated, not-a-number gives 0, and values
// beyond the 64-bit range are held at its ends.
std::int64_t whole_ms(double ms) {
  if (std::isnan(ms)) return 0;
  if (ms >= 9'223'372'036'854'775'808.0) return std::numeric_limits<std::int64_t>::max();
  if (ms < -9'223'372'036'854'775'808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ms);
}

// The stored text of a day: year with at least four digits, month and day with two.
std::string iso_date_text(const IsoDate& date) {
  // A negative year can only have come from a number of 2^31 or more whose low 32 bits
  // were kept; writing that number again makes it read back as the same year.
  if (date.year < 0) {
    return fmt::format("{}-{:02}-{:02}", static_cast<std::uint32_t>(date.year), date.month, date.day);
  }
  return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::uint32_t clamped_count(const DateRange::Last& last) {
  return std::clamp<std::uint32_t>(last.count, 1, date_unit_count_limit(last.unit));
}

// The "count" member of a stored Last range.
std::uint32_t count_from_json(const Json* count, DateUnit unit) {
  constexpr std::uint32_t fallback = 7;
  if (count == nullptr) return fallback;
  if (count->is_int()) return 1;  // negative integers
  if (!count->is_uint()) return fallback;
  std::uint64_t value = count->as_uint();
  if (value == 0) return 1;
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return fallback;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, date_unit_count_limit(unit)));
}

std::optional<IsoDate> day_from_json(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return parse_iso_date(value->as_string());
}

struct KindName {
  std::string_view name;
  DateRange range;
};

const std::array<KindName, 7>& plain_kinds() {
  static const std::array<KindName, 7> kinds = {{
      {"any", {DateRange::Any{}}},
      {"today", {DateRange::Today{}}},
      {"yesterday", {DateRange::Yesterday{}}},
      {"last24Hours", {DateRange::Last24Hours{}}},
      {"thisWeek", {DateRange::ThisWeek{}}},
      {"thisMonth", {DateRange::ThisMonth{}}},
      {"thisYear", {DateRange::ThisYear{}}},
  }};
  return kinds;
}

std::string_view unit_label(DateUnit unit, bool singular) {
  switch (unit) {
    case DateUnit::Days: return singular ? "Day" : "Days";
    case DateUnit::Weeks: return singular ? "Week" : "Weeks";
    case DateUnit::Months: return singular ? "Month" : "Months";
  }
  return "";
}

std::string range_label(const DateRange::Range& range) {
  if (range.from && range.to) {
    IsoDate earlier = std::min(*range.from, *range.to);
    IsoDate later = std::max(*range.from, *range.to);
    if (earlier == later) return format_short_date(earlier, true);
    bool same_year = earlier.year == later.year;
    return fmt::format("{} \u2013 {}", format_short_date(earlier, !same_year), format_short_date(later, true));
  }
  if (range.from) return "From " + format_short_date(*range.from, true);
  if (range.to) return "Until " + format_short_date(*range.to, true);
  return "Any Date";
}

DateSpan range_span(const DateRange::Range& range) {
  std::optional<IsoDate> from = range.from;
  std::optional<IsoDate> to = range.to;
  if (from && to && *to < *from) std::swap(from, to);
  DateSpan span;
  if (from && date_exists(*from)) {
    span.start = midnight_ms(days_from_civil(from->year, from->month, from->day));
  }
  if (to && date_exists(*to)) {
    std::int64_t next_day = days_from_civil(to->year, to->month, to->day) + 1;
    if (next_day <= last_calendar_day) span.end = midnight_ms(next_day);
  }
  return span;
}

}  // namespace

std::optional<IsoDate> parse_iso_date(std::string_view text) {
  std::array<std::uint64_t, 3> numbers{};
  std::size_t count = 0;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t end = text.find('-', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = trim_white_space(text.substr(begin, end - begin));
    begin = end + 1;
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty() || piece.front() < '0' || piece.front() > '9') continue;
    std::uint64_t number = 0;
    auto [ptr, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    if (error != std::errc() || ptr != piece.data() + piece.size()) continue;
    if (count == numbers.size()) return std::nullopt;
    numbers[count++] = number;
  }
  if (count != numbers.size()) return std::nullopt;
  if (numbers[1] < 1 || numbers[1] > 12 || numbers[2] < 1 || numbers[2] > 31) return std::nullopt;
  return IsoDate{static_cast<std::int32_t>(static_cast<std::uint32_t>(numbers[0])),
                 static_cast<std::uint32_t>(numbers[1]), static_cast<std::uint32_t>(numbers[2])};
}

std::string_view to_string(DateUnit unit) {
  switch (unit) {
    case DateUnit::Days: return "days";
    case DateUnit::Weeks: return "weeks";
    case DateUnit::Months: return "months";
  }
  return "days";
}

std::uint32_t date_unit_count_limit(DateUnit unit) {
  switch (unit) {
    case DateUnit::Days: return 36'500;
    case DateUnit::Weeks: return 5'200;
    case DateUnit::Months: return 1'200;
  }
  return 1;
}

bool date_range_restricts_nothing(const DateRange& range) {
  if (std::holds_alternative<DateRange::Any>(range.value)) return true;
  const auto* dates = std::get_if<DateRange::Range>(&range.value);
  return dates != nullptr && !dates->from && !dates->to;
}

DateRange deserialize_date_range(const Json& value) {
  const Json* kind = value.find("kind");
  if (kind == nullptr || !kind->is_string()) return {};
  const std::string& name = kind->as_string();
  for (const auto& plain : plain_kinds()) {
    if (plain.name == name) return plain.range;
  }
  if (name == "last") {
    DateUnit unit = DateUnit::Days;
    if (const Json* unit_value = value.find("unit"); unit_value != nullptr && unit_value->is_string()) {
      if (unit_value->as_string() == "weeks") unit = DateUnit::Weeks;
      if (unit_value->as_string() == "months") unit = DateUnit::Months;
    }
    return {DateRange::Last{count_from_json(value.find("count"), unit), unit}};
  }
  if (name == "range") {
    DateRange::Range range{day_from_json(value.find("from")), day_from_json(value.find("to"))};
    if (!range.from && !range.to) return {};
    return {range};
  }
  return {};
}

Json date_range_kind_json(std::string_view name) { return Json(JsonObject{{"kind", Json(name)}}); }

Json date_range_to_json(const DateRange& range) {
  if (const auto* last = std::get_if<DateRange::Last>(&range.value)) {
    return Json(JsonObject{
        {"count", Json(last->count)}, {"kind", Json("last")}, {"unit", Json(to_string(last->unit))}});
  }
  if (const auto* dates = std::get_if<DateRange::Range>(&range.value)) {
    JsonObject object{{"kind", Json("range")}};
    if (dates->from) object.emplace("from", Json(iso_date_text(*dates->from)));
    if (dates->to) object.emplace("to", Json(iso_date_text(*dates->to)));
    return Json(std::move(object));
  }
  for (const auto& plain : plain_kinds()) {
    if (plain.range.value.index() == range.value.index()) return date_range_kind_json(plain.name);
  }
  return date_range_kind_json("any");
}

DateSpan date_range_span(const DateRange& range, double now) {
  std::int64_t now_whole = whole_ms(now);
  std::int64_t today = floor_div(now_whole, ms_per_day);
  std::int64_t ms_of_day = 0;
  if (today < first_calendar_day || today > last_calendar_day) {
    today = 0;
  } else {
    ms_of_day = now_whole - today * ms_per_day;
  }
  std::int64_t now_in_range = today * ms_per_day + ms_of_day;
  CalendarDate date = civil_from_days(today);

  return std::visit(
      [&](const auto& variant) -> DateSpan {
        using V = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<V, DateRange::Any>) {
          return {};
        } else if constexpr (std::is_same_v<V, DateRange::Today>) {
          return {midnight_ms(today), std::nullopt};
        } else if constexpr (std::is_same_v<V, DateRange::Yesterday>) {
          return {midnight_ms(today - 1), midnight_ms(today)};
        } else if constexpr (std::is_same_v<V, DateRange::Last24Hours>) {
          return {now - static_cast<double>(ms_per_day), std::nullopt};
        } else if constexpr (std::is_same_v<V, DateRange::ThisWeek>) {
          // 1970-01-01 was a Thursday, three days after a Monday.
          std::int64_t days_since_monday = (today + 3) - floor_div(today + 3, 7) * 7;
          return {midnight_ms(today - days_since_monday), std::nullopt};
        } else if constexpr (std::is_same_v<V, DateRange::ThisMonth>) {
          return {midnight_ms(days_from_civil(date.year, date.month, 1)), std::nullopt};
        } else if constexpr (std::is_same_v<V, DateRange::ThisYear>) {
          return {midnight_ms(days_from_civil(date.year, 1, 1)), std::nullopt};
        } else if constexpr (std::is_same_v<V, DateRange::Last>) {
          std::int64_t count = clamped_count(variant);
          switch (variant.unit) {
            case DateUnit::Days:
              return {static_cast<double>(now_in_range - count * ms_per_day), std::nullopt};
            case DateUnit::Weeks:
              return {static_cast<double>(now_in_range - count * 7 * ms_per_day), std::nullopt};
            case DateUnit::Months: {
              std::int64_t month_index = static_cast<std::int64_t>(date.year) * 12 + date.month - 1 - count;
              std::int64_t year = floor_div(month_index, 12);
              auto month = static_cast<std::uint32_t>(month_index - year * 12 + 1);
              if (year < first_calendar_year) return {static_cast<double>(now_in_range), std::nullopt};
              std::uint32_t day = std::min(date.day, days_in_month(year, month));
              return {static_cast<double>(days_from_civil(year, month, day) * ms_per_day + ms_of_day),
                      std::nullopt};
            }
          }
          return {};
        } else {
          return range_span(variant);
        }
      },
      range.value);
}

std::string date_range_label(const DateRange& range) {
  return std::visit(
      [](const auto& variant) -> std::string {
        using V = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<V, DateRange::Any>) return "Any Date";
        if constexpr (std::is_same_v<V, DateRange::Today>) return "Today";
        if constexpr (std::is_same_v<V, DateRange::Yesterday>) return "Yesterday";
        if constexpr (std::is_same_v<V, DateRange::Last24Hours>) return "Last 24 Hours";
        if constexpr (std::is_same_v<V, DateRange::ThisWeek>) return "This Week";
        if constexpr (std::is_same_v<V, DateRange::ThisMonth>) return "This Month";
        if constexpr (std::is_same_v<V, DateRange::ThisYear>) return "This Year";
        if constexpr (std::is_same_v<V, DateRange::Last>) {
          return fmt::format("Last {} {}", format_integer_grouped(variant.count),
                             unit_label(variant.unit, variant.count == 1));
        }
        if constexpr (std::is_same_v<V, DateRange::Range>) return range_label(variant);
      },
      range.value);
}

std::string format_short_date(const IsoDate& date, bool with_year) {
  if (!date_exists(date)) return iso_date_text(date);
  std::string_view month = short_month_names[date.month - 1];
  if (with_year) return fmt::format("{} {} {}", date.day, month, date.year);
  return fmt::format("{} {}", date.day, month);
}

}  // namespace fotarium::core
