#include "core/text/flexible_date.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "core/text/calendar.h"
#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

std::optional<std::uint32_t> whole_number(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> month_of_name(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  if (text.size() < 3) return std::nullopt;
  std::string start = to_lower_ascii(text.substr(0, 3));
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (start == kMonths[i]) return static_cast<std::uint32_t>(i + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_flexible_date(std::string_view text) {
  text = trim_white_space(text);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    bool cut = i == text.size() || text[i] == ' ' || text[i] == ',' || text[i] == '-' || text[i] == '.' ||
               text[i] == '/';
    if (!cut) continue;
    if (i > start) parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (parts.size() != 3) return std::nullopt;
  std::optional<std::uint32_t> year, month, day;
  if (parts[0].size() == 4) {
    year = whole_number(parts[0]);
    month = whole_number(parts[1]);
    day = whole_number(parts[2]);
  } else if (std::optional<std::uint32_t> named = month_of_name(parts[1])) {
    day = whole_number(parts[0]);
    month = named;
    year = whole_number(parts[2]);
  } else {
    day = whole_number(parts[0]);
    month = whole_number(parts[1]);
    year = whole_number(parts[2]);
  }
  if (!year || !month || !day) return std::nullopt;
  if (*year < 1000 || *year > 9999 || *month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02}", *year, *month, *day);
}

}  // namespace fotarium::core
