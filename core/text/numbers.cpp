#include "core/text/numbers.h"

#include "core/text/unicode.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace fotarium::core {

namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kMinusSign = "\u2212";

std::string group_digits(std::uint64_t magnitude, bool negative) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::size_t count = static_cast<std::size_t>(end - digits);
  std::string out;
  if (negative) out += '-';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Adds one unit in the last place to the magnitude of a decimal text ("-1.29" gives
// "-1.30", "9.9" gives "10.0").
void increment_last_digit(std::string& text) {
  std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  for (std::size_t i = text.size(); i > first; --i) {
    char& c = text[i - 1];
    if (c == '.') continue;
    if (c != '9') {
      ++c;
      return;
    }
    c = '0';
  }
  text.insert(first, 1, '1');
}

// The value with exactly `digits` decimals. The formatter rounds an exact tie to even;
// our numbers round it away from zero, so 0.25 with one decimal gives 0.3.
std::string fixed_text(double value, unsigned digits) {
  // A tie at `digits` decimals is a value v whose v * 2^(digits + 1) is an odd integer;
  // no double has that form beyond 1074 binary places.
  if (std::isfinite(value) && digits < 1075) {
    double scaled = std::ldexp(value, static_cast<int>(digits) + 1);
    bool odd_integer = std::abs(scaled) < 9007199254740992.0 && scaled == std::trunc(scaled) &&
                       std::fmod(scaled, 2.0) != 0.0;
    if (odd_integer) {
      // One more decimal writes the tie exactly, ending in 5.
      std::string text = fmt::format("{:.{}f}", value, digits + 1);
      text.pop_back();
      if (digits == 0) text.pop_back();
      increment_last_digit(text);
      return text;
    }
  }
  return fmt::format("{:.{}f}", value, digits);
}

double round_half_away(double value) { return std::round(value); }

// Reads a whole text in the usual decimal grammar: an optional sign, digits with an
// optional fraction after a point (at least one digit in all), an optional exponent.
std::optional<double> read_decimal(std::string_view text) {
  std::size_t pos = 0;
  auto is_digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  auto skip_digits = [&] {
    std::size_t start = pos;
    while (is_digit(pos)) ++pos;
    return pos - start;
  };
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t mantissa_digits = skip_digits();
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    mantissa_digits += skip_digits();
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (skip_digits() == 0) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;

  // The grammar allows a leading "+", which from_chars does not.
  std::string_view digits = text[0] == '+' ? text.substr(1) : text;
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc() && end == digits.data() + digits.size()) return value;
  if (error != std::errc::result_out_of_range) return std::nullopt;
  // Out of range: a number too small reads as (nearly) zero, one too large as infinity,
  // as the C library reads them; the "C" locale keeps "." as the point.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (c_locale == locale_t{}) return std::nullopt;
  std::string terminated(digits);
  return strtod_l(terminated.c_str(), nullptr, c_locale);
}

struct SizeUnit {
  std::string_view name;
  unsigned digits;
};

constexpr std::array<SizeUnit, 5> kSizeUnits{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}}};

}  // namespace

std::int64_t saturating_i64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; everything at or beyond it saturates.
  if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::string format_integer_grouped(std::int64_t value) {
  // The magnitude as unsigned, so that the most negative value works too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  return group_digits(magnitude, value < 0);
}

std::string plural_noun(std::string_view singular) {
  auto is_vowel = [](char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; };
  // A non-ASCII letter before the "y" ends in a continuation byte and counts as a consonant.
  if (singular.size() >= 2 && singular.back() == 'y' && !is_vowel(singular[singular.size() - 2])) {
    std::string out(singular.substr(0, singular.size() - 1));
    out += "ies";
    return out;
  }
  std::string out(singular);
  out += 's';
  return out;
}

std::string format_count(std::uint64_t count, std::string_view singular) {
  std::string out = group_digits(count, false);
  out += ' ';
  out += count == 1 ? std::string(singular) : plural_noun(singular);
  return out;
}

std::string format_size(std::int64_t bytes) {
  std::uint64_t b = bytes < 1 ? 0 : static_cast<std::uint64_t>(bytes);
  if (b <= 999) return b == 1 ? std::string("1 byte") : fmt::format("{} bytes", b);

  auto e = static_cast<std::uint64_t>(std::floor(std::log10(static_cast<double>(b)) / 3));
  std::size_t index = e == 0 ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(e, kSizeUnits.size())) - 1;
  auto rounded_in = [b](std::size_t unit) {
    double value = static_cast<double>(b) / std::pow(1000.0, static_cast<double>(unit + 1));
    double m = std::pow(10.0, kSizeUnits[unit].digits);
    return round_half_away(value * m) / m;
  };
  double r = rounded_in(index);
  // 999,500 bytes would round to 1000 KB; the next unit shows it as 1.0 MB.
  while (index + 1 < kSizeUnits.size() && r >= 1000) r = rounded_in(++index);

  const SizeUnit& unit = kSizeUnits[index];
  std::string text = fixed_text(r, unit.digits);
  std::size_t point = text.find('.');
  std::string_view whole = std::string_view(text).substr(0, point);
  std::int64_t integer = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), integer);
  std::string out = format_integer_grouped(integer);
  if (point != std::string::npos) out.append(text, point);
  out += ' ';
  out += unit.name;
  return out;
}

std::string format_decimal_trimmed(double value, unsigned digits) {
  if (digits == 0) return std::to_string(saturating_i64(round_half_away(value)));
  std::string text = fixed_text(value, digits);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") return "0";
  return text;
}

std::string format_clock_duration(double seconds) {
  std::int64_t s = std::isfinite(seconds) ? saturating_i64(std::floor(std::max(seconds, 0.0))) : 0;
  if (s < 3600) return fmt::format("{:02}:{:02}", s / 60, s % 60);
  return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

std::optional<double> parse_decimal_text(std::string_view text) {
  std::string cleaned = replace_all(replace_all(trim_white_space(text), ",", "."), kMinusSign, "-");
  if (cleaned.empty()) return std::nullopt;
  std::optional<double> value = read_decimal(cleaned);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<double> parse_distance(std::string_view text) {
  std::string cleaned = replace_all(to_lower_full(trim_white_space(text)), ",", ".");
  std::string_view number = cleaned;
  double factor = 1;
  if (number.ends_with("km")) {
    number.remove_suffix(2);
    factor = 1000;
  } else if (number.ends_with('m')) {
    number.remove_suffix(1);
  }
  std::optional<double> value = read_decimal(trim_white_space(number));
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  double metres = round_half_away(*value * factor);
  if (!std::isfinite(metres)) return std::nullopt;
  return metres;
}

std::optional<double> parse_distance_metres(std::string_view text) {
  std::optional<double> metres = parse_distance(text);
  if (!metres) return std::nullopt;
  return std::clamp(*metres, 10.0, 100000.0);
}

std::string format_distance(double metres) {
  if (!std::isfinite(metres)) return "0 m";
  if (metres < 1000) return std::to_string(static_cast<std::int64_t>(std::round(metres))) + " m";
  double km = metres / 1000;
  if (km == std::floor(km) && km < 1e15) return std::to_string(static_cast<std::int64_t>(km)) + " km";
  std::int64_t tenths = 0;
  if (metres == std::floor(metres) && metres < 1e15) {
    // Whole metres: decide the tie exactly, as the decimal value has it.
    auto m = static_cast<std::int64_t>(metres);
    tenths = m / 100;
    std::int64_t rest = m % 100;
    if (rest > 50 || (rest == 50 && tenths % 2 == 1)) ++tenths;
  } else {
    tenths = static_cast<std::int64_t>(std::nearbyint(km * 10));  // the default mode ties to even
  }
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " km";
}

std::string export_images_label(std::uint64_t count) {
  if (count == 1) return fmt::format("Export Image{}", kEllipsis);
  return fmt::format("Export {} Images{}", group_digits(count, false), kEllipsis);
}

}  // namespace fotarium::core
