#include "core/persist/json_lenient.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

std::optional<std::int64_t> saturating_i64(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // 2^63 is the first double above the signed range; the lowest value is exact.
  constexpr double above = 9223372036854775808.0;
  if (value >= above) return std::numeric_limits<std::int64_t>::max();
  if (value <= -above) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(value));
}

// A decimal number as people and services write it: an optional sign, digits with an
// optional fraction, an optional exponent. Words such as "inf" and "nan" are no numbers.
std::optional<double> parse_decimal(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) {
    return std::nullopt;
  }
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (end != text.data() + text.size()) return std::nullopt;
  // Far beyond the range a number is infinite, which callers refuse as they refuse inf.
  if (error == std::errc::result_out_of_range) return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::string number_text(const Json& value) {
  if (value.is_uint()) return std::to_string(value.as_uint());
  if (value.is_int()) return std::to_string(value.as_int());
  std::string text;
  append_json_f64(text, value.as_double());
  return text;
}

}  // namespace

std::string lenient_text(const Json* value) { return lenient_optional_text(value).value_or(std::string()); }

std::optional<std::string> lenient_optional_text(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return value->as_string();
  if (value->is_number()) return number_text(*value);
  if (value->is_bool()) return value->as_bool() ? "true" : "false";
  return std::nullopt;
}

std::optional<std::int64_t> json_saturating_i64(const Json& value) {
  if (value.is_int()) return value.as_int();
  if (value.is_uint()) {
    return value.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(value.as_uint());
  }
  if (value.is_float()) return saturating_i64(value.as_double());
  return std::nullopt;
}

std::optional<std::int64_t> lenient_optional_integer(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_number()) return json_saturating_i64(*value);
  if (!value->is_string()) return std::nullopt;
  const std::string_view text = trim_white_space(value->as_string());
  // Whole numbers are taken exactly, beyond the 53 bits a double holds.
  std::int64_t whole = 0;
  std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
  const bool signed_twice = text.starts_with('+') && digits.starts_with('-');
  if (error == std::errc() && end == digits.data() + digits.size() && !signed_twice) return whole;
  std::optional<double> number = parse_decimal(text);
  if (!number) return std::nullopt;
  return saturating_i64(*number);
}

std::optional<double> lenient_optional_number(const Json* value) {
  if (!value) return std::nullopt;
  std::optional<double> number;
  if (value->is_number()) number = value->as_double();
  if (value->is_string()) number = parse_decimal(trim_white_space(value->as_string()));
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<bool> lenient_optional_bool(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_bool()) return value->as_bool();
  if (value->is_string() && value->as_string() == "true") return true;
  if (value->is_string() && value->as_string() == "false") return false;
  return std::nullopt;
}

}  // namespace fotarium::core
