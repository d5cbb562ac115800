// Mapped records: records read from JSON field by field, either from an object by key
// or from an array of their values in field order (the sequence form), with the
// reading messages that name what was found and what was expected. A record read from
// a parsed document (a `JsonView`) sees keys given twice and adds the place of the
// fault in the text, " at line L column C"; one read from a tree (`Json`) has neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/persist/json.h"

namespace fotarium::core {

// How a record names itself in reading messages: "struct " and its name; a record whose
// sequence form has required fields also says how many fields it has when an array is
// too short ("struct Name with N elements"). `sequence_fields` 0: no such text.
struct JsonRecordName {
  std::string_view name;
  std::size_t sequence_fields = 0;
};

// "struct Name".
std::string record_expecting_text(JsonRecordName record);
// "struct Name with N elements", or the name text for a record without one.
std::string record_sequence_text(JsonRecordName record);

// What a message says it found: "null", "boolean `true`", "integer `5`",
// "floating point `2.5`", "string \"a\"", "sequence", "map".
std::string json_found_text(const Json& value);
std::string json_found_text(JsonView value);

// A whole reading message, with its place when the value came from text.
struct JsonReadError {
  std::string message;
  friend bool operator==(const JsonReadError&, const JsonReadError&) = default;
};

template <typename T>
using JsonRead = std::expected<T, JsonReadError>;

// The message placed at the end of `at` in its text; a tree value has no place.
JsonReadError json_read_error(const Json& at, std::string message);
JsonReadError json_read_error(JsonView at, std::string message);
// The message placed at the end of the key of the member whose value is `at`.
JsonReadError json_key_read_error(const Json& at, std::string message);
JsonReadError json_key_read_error(JsonView at, std::string message);

template <typename Value>
std::unexpected<JsonReadError> json_invalid_type(const Value& found, std::string_view expected) {
  return std::unexpected(json_read_error(found, "invalid type: " + json_found_text(found) + ", expected " +
                                                    std::string(expected)));
}
template <typename Value>
std::unexpected<JsonReadError> json_invalid_value(const Value& found, std::string_view expected) {
  return std::unexpected(json_read_error(found, "invalid value: " + json_found_text(found) + ", expected " +
                                                    std::string(expected)));
}

// The value readers of record fields: a JSON string; a whole number that is not
// negative (a negative one is an invalid value, one with a fraction an invalid type);
// any number as a 64-bit float.
JsonRead<std::string> json_read_string(const Json& value);
JsonRead<std::string> json_read_string(JsonView value);
JsonRead<std::uint64_t> json_read_u64(const Json& value);
JsonRead<std::uint64_t> json_read_u64(JsonView value);
JsonRead<double> json_read_f64(const Json& value);
JsonRead<double> json_read_f64(JsonView value);

// A deep copy of any value.
inline Json json_copy(const Json& value) { return value; }
inline Json json_copy(JsonView value) { return value.to_json(); }

// One field of a mapped record: its key, and whether it has a default.
struct JsonField {
  std::string_view key;
  bool required = false;
};

// Reads a mapped record from `value`: an object by key (unknown keys ignored, a key
// given twice refused when the reader can see it, an absent required key a "missing
// field"), or an array of at most `fields.size()` values in field order whose missing
// trailing values take their defaults. `read(field_index, field_value)` stores one
// value and returns its fault. Any other value is an invalid type, expected `record`.
template <typename Value, typename Read>
JsonRead<void> read_json_record(const Value& value, JsonRecordName record, std::span<const JsonField> fields,
                                Read read) {
  if (value.is_array()) {
    std::size_t count = 0;
    if constexpr (std::is_same_v<Value, JsonView>) {
      count = value.size();
    } else {
      count = value.as_array().size();
    }
    if (count > fields.size()) {
      return std::unexpected(json_read_error(
          value, "invalid length " + std::to_string(count) + ", expected fewer elements in array"));
    }
    for (std::size_t i = count; i < fields.size(); ++i) {
      if (fields[i].required) {
        return std::unexpected(json_read_error(
            value, "invalid length " + std::to_string(count) + ", expected " + record_sequence_text(record)));
      }
    }
    std::size_t field = 0;
    auto read_element = [&](const auto& element) -> JsonRead<void> { return read(field++, element); };
    if constexpr (std::is_same_v<Value, JsonView>) {
      for (JsonView element : value.elements()) {
        if (auto done = read_element(element); !done) return done;
      }
    } else {
      for (const Json& element : value.as_array()) {
        if (auto done = read_element(element); !done) return done;
      }
    }
    return {};
  }
  if (!value.is_object()) return json_invalid_type(value, record_expecting_text(record));

  std::vector<bool> seen(fields.size(), false);
  auto read_member = [&](std::string_view key, const auto& member) -> JsonRead<void> {
    std::size_t field = 0;
    while (field < fields.size() && fields[field].key != key) ++field;
    if (field == fields.size()) return {};
    if (seen[field]) {
      return std::unexpected(json_key_read_error(member, "duplicate field `" + std::string(key) + "`"));
    }
    seen[field] = true;
    return read(field, member);
  };
  if constexpr (std::is_same_v<Value, JsonView>) {
    for (auto [key, member] : value.members()) {
      if (auto done = read_member(key, member); !done) return done;
    }
  } else {
    for (const auto& [key, member] : value.as_object()) {
      if (auto done = read_member(key, member); !done) return done;
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) {
      return std::unexpected(json_read_error(value, "missing field `" + std::string(fields[i].key) + "`"));
    }
  }
  return {};
}

// A record of type T read as `read_json_record` reads it, `read(record, field_index,
// field_value)` storing each value into the record.
template <typename T, typename Value, typename Read>
JsonRead<T> read_json_record_as(const Value& value, JsonRecordName record, std::span<const JsonField> fields,
                                Read read) {
  T entry{};
  auto done = read_json_record(value, record, fields,
                               [&](std::size_t field, const auto& member) { return read(entry, field, member); });
  if (!done) return std::unexpected(std::move(done.error()));
  return entry;
}

// Stores what a field reader read, or passes its fault on.
template <typename T, typename U>
JsonRead<void> json_store(JsonRead<T> read, U& field) {
  if (!read) return std::unexpected(std::move(read.error()));
  field = std::move(*read);
  return {};
}

}  // namespace fotarium::core
