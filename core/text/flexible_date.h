// Days as people type them into a field: "2026-10-16", "16.10.2026", "16 Oct 2026".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fotarium::core {

// The day the text names, as year-month-day with four, two and two digits. The trimmed
// text is cut at spaces, commas, "-", "." and "/" (empty parts skipped) and must give
// three parts: year, month, day when the first part has four characters; else day, month
// name, year when the second part begins with a month's first three letters (any case);
// else day, month, year. The year must lie in 1000 to 9999 and the day must exist in the
// Gregorian calendar, so two-digit years and month-first orders are refused.
std::optional<std::string> parse_flexible_date(std::string_view text);

}  // namespace fotarium::core
