// Numbers, counts and sizes as every screen shows them, and the typed numbers read back.
//
// All of these are pure and English-only. Wherever a floating value is rounded it is
// rounded half away from zero (2.5 gives 3, -2.5 gives -3), and a floating value made
// into an integer saturates at the 64-bit limits, not-a-number giving 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::core {

// The value truncated toward zero, saturated at the 64-bit limits; not-a-number gives 0.
std::int64_t saturating_i64(double value);

// Decimal digits with "," every three digits: 1234567 gives 1,234,567; -1234 gives -1,234.
std::string format_integer_grouped(std::int64_t value);

// "y" after a consonant becomes "ies" (copy, copies); everything else takes "s".
std::string plural_noun(std::string_view singular);

// The grouped count, a space and the noun in the right number: 12,345 files, 1 file.
std::string format_count(std::uint64_t count, std::string_view singular);

// Bytes, or KB (no decimals), MB (1), GB, TB, PB (2) in powers of 1000: 1.3 MB.
std::string format_size(std::int64_t bytes);

// The number with at most `digits` decimals, trailing zeros and point removed: 1.5, 2, 0.
std::string format_decimal_trimmed(double value, unsigned digits);

// mm:ss below an hour, h:mm:ss from an hour on; not finite or negative gives 00:00.
std::string format_clock_duration(double seconds);

// A typed decimal number; "," is taken as the point and U+2212 as the minus sign.
std::optional<double> parse_decimal_text(std::string_view text);

// A typed distance ("2 km", "1,5KM", "500 m", "500", "1e3 m") in whole metres, rounded
// (halves away from zero) and not held to any range; none unless finite and above 0.
std::optional<double> parse_distance(std::string_view text);
// The same held within 10 to 100,000 m, the range a place radius may take.
std::optional<double> parse_distance_metres(std::string_view text);

// Whole metres as "250 m", "2 km" or "1.2 km": one decimal from 1 km on, a tie going to the
// even digit as the decimal value has it (1250 m is "1.2 km", 1350 m "1.4 km").
std::string format_distance(double metres);

// The export menu entry: "Export Image…" or "Export 1,200 Images…".
std::string export_images_label(std::uint64_t count);

}  // namespace fotarium::core
