#include "core/catalogue/rules.h"

#include <utility>

#include "core/scan/kinds.h"
#include "core/text/calendar.h"
#include "core/text/dates.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Reads one to `most` ASCII digits at `pos`.
std::optional<std::int64_t> read_number(std::string_view text, std::size_t& pos, std::size_t most) {
  std::size_t start = pos;
  std::int64_t value = 0;
  while (pos < text.size() && pos - start < most && is_ascii_digit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

bool read_dash(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '-') return false;
  ++pos;
  return true;
}

// A rule's date as "%Y-%m-%d" reads it: a year with an optional sign, a month and a day
// of one or two digits, joined by "-", and nothing else.
std::optional<CalendarDate> read_rule_date(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    ++pos;
  }
  // Seven digits reach past either end of the calendar without overflowing.
  const std::optional<std::int64_t> year = read_number(text, pos, 7);
  if (!year || !read_dash(text, pos)) return std::nullopt;
  const std::optional<std::int64_t> month = read_number(text, pos, 2);
  if (!month || !read_dash(text, pos)) return std::nullopt;
  const std::optional<std::int64_t> day = read_number(text, pos, 2);
  if (!day || pos != text.size()) return std::nullopt;
  return CalendarDate{static_cast<std::int32_t>(negative ? -*year : *year), static_cast<std::uint32_t>(*month),
                      static_cast<std::uint32_t>(*day)};
}

// The day number of a rule's date text, or none when it is no real day of the calendar.
std::optional<std::int64_t> rule_day(std::string_view text) {
  const std::optional<CalendarDate> date = read_rule_date(trim_white_space(text));
  if (!date || date->month < 1 || date->month > 12 || date->day < 1 ||
      date->day > days_in_month(date->year, date->month)) {
    return std::nullopt;
  }
  const std::int64_t day = days_from_civil(date->year, date->month, date->day);
  if (day < first_calendar_day || day > last_calendar_day) return std::nullopt;
  return day;
}

std::string_view without_leading_dots(std::string_view text) {
  while (text.starts_with('.')) text.remove_prefix(1);
  return text;
}

// The extension as rules compare it: trimmed of white space, every leading "." removed,
// fully lower-cased.
std::string rule_extension(std::string_view extension) {
  // normalize_extension trims, lower-cases and takes one "."; the rest go here.
  return std::string(without_leading_dots(normalize_extension(extension)));
}

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether the rule form of the extension is the text itself without its leading dots:
// the scan stores extensions as "." and lower-case ASCII almost always, and those need
// neither the trimming nor the case mapping.
bool is_plain_extension(std::string_view extension) {
  if (!extension.empty() && (is_ascii_space(extension.front()) || is_ascii_space(extension.back()))) return false;
  for (char c : extension) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

bool extension_in_set(const TextSet& set, std::string_view extension) {
  if (is_plain_extension(extension)) return set.contains(without_leading_dots(extension));
  return set.contains(rule_extension(extension));
}

}  // namespace

RuleMatcher compile_folder_rule(const FolderRule& rule) {
  RuleMatcher matcher;
  if (rule.extensions && !rule.extensions->empty()) {
    TextSet set;
    for (const std::string& extension : *rule.extensions) set.insert(rule_extension(extension));
    matcher.extension_set = std::move(set);
  }
  if (rule.date_from) {
    if (const std::optional<std::int64_t> day = rule_day(*rule.date_from)) {
      matcher.lower_bound = static_cast<double>(*day * ms_per_day);
    } else {
      matcher.matches_nothing = true;
    }
  }
  if (rule.date_to) {
    if (const std::optional<std::int64_t> day = rule_day(*rule.date_to)) {
      // The calendar's last day has no following day, so nothing lies after it.
      if (*day != last_calendar_day) matcher.upper_bound = static_cast<double>((*day + 1) * ms_per_day);
    } else {
      matcher.matches_nothing = true;
    }
  }
  matcher.kind = rule.kind;
  return matcher;
}

bool folder_rule_matches(const RuleMatcher& matcher, const MediaFile& file) {
  if (matcher.matches_nothing) return false;
  if (matcher.kind && file.kind != *matcher.kind) return false;
  if (matcher.extension_set && !extension_in_set(*matcher.extension_set, file.extension)) return false;
  if (!matcher.lower_bound && !matcher.upper_bound) return true;

  // Rule dates are days of the user's calendar, so the file's time is read on the local
  // wall clock. A time that is not a number is never at or after a bound.
  const double time = utc_to_local_ms(file.modified);
  if (matcher.lower_bound && !(time >= *matcher.lower_bound)) return false;
  return !matcher.upper_bound || time < *matcher.upper_bound;
}

void add_folder_count(FolderCounts& counts, std::string_view folder, std::size_t floor, std::uint64_t n) {
  if (floor == 0) counts[std::string()] += n;
  if (folder.empty()) return;
  std::string_view key = folder;
  while (key.size() >= floor) {
    if (auto found = counts.find(key); found != counts.end()) {
      found->second += n;
    } else {
      counts.emplace(std::string(key), n);
    }
    const std::size_t cut = key.rfind('/');
    if (cut == std::string_view::npos) break;
    key = key.substr(0, cut);
  }
}

void add_to_group(GroupPositions& positions, std::vector<ViewGroup>& groups, std::string key, std::string label,
                  std::uint64_t item) {
  auto found = positions.find(key);
  if (found == positions.end()) {
    found = positions.emplace(key, groups.size()).first;
    groups.push_back(ViewGroup{std::move(key), std::move(label), {}, std::nullopt});
  }
  groups[found->second].members.push_back(item);
}

bool contains_lowercase(const TextSet& set, std::string_view path) {
  if (set.empty()) return false;
  return set.contains(path);
}

void add_once_ignoring_case(TextSet& seen, std::vector<std::string>& list, std::string_view path) {
  if (seen.contains(path)) return;
  seen.emplace(path);
  list.emplace_back(path);
}

}  // namespace fotarium::core
