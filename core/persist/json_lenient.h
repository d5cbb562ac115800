// Lenient readings of values that the online service sends in more than one form
// (texts as numbers or booleans, numbers as texts). None of them fails: a value of a
// form they do not take reads as the default or as absent. A null pointer stands for
// a key that is absent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core {

// A string as it is, a number as its JSON text, true/false as "true"/"false"; anything
// else, and absence, the empty text.
std::string lenient_text(const Json* value);
// The same, with absence for null, arrays, objects and an absent key.
std::optional<std::string> lenient_optional_text(const Json* value);
// A finite number truncated toward zero and clamped to the signed 64-bit range; a
// string trimmed of white space that parses as a decimal number (a fraction and an
// exponent allowed) converted the same way; anything else absent.
std::optional<std::int64_t> lenient_optional_integer(const Json* value);
// A finite number, or a string trimmed of white space that parses as a finite decimal
// number; anything else absent.
std::optional<double> lenient_optional_number(const Json* value);
// true and false, and the strings "true" and "false" exactly; anything else absent.
std::optional<bool> lenient_optional_bool(const Json* value);

// The entries of an array that `read` reads, in order; anything but an array gives an
// empty list.
template <typename T>
std::vector<T> lenient_list(const Json* value, const std::function<std::optional<T>(const Json&)>& read) {
  std::vector<T> list;
  if (!value || !value->is_array()) return list;
  for (const Json& element : value->as_array()) {
    if (std::optional<T> entry = read(element)) list.push_back(std::move(*entry));
  }
  return list;
}

// The values of a record of the service by field: the members with these keys of an
// object, or the elements of an array in field order (absent past its end). Nothing
// for any other value, or an array longer than the record.
template <std::size_t N>
std::optional<std::array<const Json*, N>> lenient_record_values(const Json& value,
                                                                const std::array<std::string_view, N>& keys) {
  std::array<const Json*, N> values{};
  if (value.is_object()) {
    for (std::size_t i = 0; i < N; ++i) values[i] = value.find(keys[i]);
    return values;
  }
  if (!value.is_array() || value.as_array().size() > N) return std::nullopt;
  for (std::size_t i = 0; i < value.as_array().size(); ++i) values[i] = &value.as_array()[i];
  return values;
}

// A JSON number cut toward zero and held within the signed 64-bit range; nothing for
// a value that is not a finite number.
std::optional<std::int64_t> json_saturating_i64(const Json& value);

}  // namespace fotarium::core
