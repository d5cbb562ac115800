// The pieces that the readers and writers of the persisted records share: finding a
// name among its spellings, the last value of each known key of an object, lists of
// strings and stored times.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core {

// Where `name` stands among `names`, compared exactly; nothing when it is not there.
template <std::size_t N>
std::optional<std::size_t> json_name_index(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

// The last value of each of `names` among an object's members, as a tree of the same
// text keeps it; nothing for a name the object does not hold.
template <std::size_t N>
std::array<std::optional<JsonView>, N> json_last_values(JsonView object,
                                                        const std::array<std::string_view, N>& names) {
  std::array<std::optional<JsonView>, N> values;
  for (auto [key, value] : object.members()) {
    if (std::optional<std::size_t> which = json_name_index(names, key)) values[*which] = value;
  }
  return values;
}

// The string member `key` of an object; null when it is absent, of another kind, or
// the value is no object.
const std::string* json_string_member(const Json& object, std::string_view key);

// An array whose elements are all strings, as a list; nothing for any other value.
std::optional<std::vector<std::string>> json_string_list(JsonView value);

// Writes the strings as one array.
void write_json_string_list(JsonWriter& writer, const std::vector<std::string>& list);

// Writes a stored time. One that is not finite would be written as null, which the
// readers refuse with the whole record or project; 0 stands for "not known" instead.
void write_json_time(JsonWriter& writer, double ms);

}  // namespace fotarium::core
