#include "core/persist/json_record.h"

#include <fmt/format.h>

namespace fotarium::core {

namespace {

std::string found_string(std::string_view text) {
  std::string quoted;
  append_json_string(quoted, text);
  return "string " + quoted;
}

std::string found_float(double value) {
  std::string digits;
  append_json_f64(digits, value);
  return "floating point `" + digits + "`";
}

template <typename Value>
std::string found_text(const Value& value) {
  switch (value.type()) {
    case JsonType::Null: return "null";
    case JsonType::Bool: return value.as_bool() ? "boolean `true`" : "boolean `false`";
    case JsonType::UInt: return fmt::format("integer `{}`", value.as_uint());
    case JsonType::Int: return fmt::format("integer `{}`", value.as_int());
    case JsonType::Float: return found_float(value.as_double());
    case JsonType::String: return found_string(value.as_string());
    case JsonType::Array: return "sequence";
    case JsonType::Object: return "map";
  }
  return "value";
}

JsonReadError placed(std::string message, JsonTextPlace place) {
  return JsonReadError{fmt::format("{} at line {} column {}", message, place.line, place.column)};
}

template <typename Value>
JsonRead<std::string> read_string(const Value& value) {
  if (!value.is_string()) return json_invalid_type(value, "a string");
  return std::string(value.as_string());
}

template <typename Value>
JsonRead<std::uint64_t> read_u64(const Value& value) {
  if (value.is_uint()) return value.as_uint();
  if (value.is_int()) return json_invalid_value(value, "u64");
  return json_invalid_type(value, "u64");
}

template <typename Value>
JsonRead<double> read_f64(const Value& value) {
  if (!value.is_number()) return json_invalid_type(value, "f64");
  return value.as_double();
}

}  // namespace

std::string record_expecting_text(JsonRecordName record) { return "struct " + std::string(record.name); }

std::string record_sequence_text(JsonRecordName record) {
  if (record.sequence_fields == 0) return record_expecting_text(record);
  return fmt::format("struct {} with {} elements", record.name, record.sequence_fields);
}

std::string json_found_text(const Json& value) { return found_text(value); }
std::string json_found_text(JsonView value) { return found_text(value); }

JsonReadError json_read_error(const Json&, std::string message) { return JsonReadError{std::move(message)}; }
JsonReadError json_read_error(JsonView at, std::string message) { return placed(std::move(message), at.end_in_text()); }
JsonReadError json_key_read_error(const Json&, std::string message) { return JsonReadError{std::move(message)}; }
JsonReadError json_key_read_error(JsonView at, std::string message) {
  return placed(std::move(message), at.key_end_in_text());
}

JsonRead<std::string> json_read_string(const Json& value) { return read_string(value); }
JsonRead<std::string> json_read_string(JsonView value) { return read_string(value); }
JsonRead<std::uint64_t> json_read_u64(const Json& value) { return read_u64(value); }
JsonRead<std::uint64_t> json_read_u64(JsonView value) { return read_u64(value); }
JsonRead<double> json_read_f64(const Json& value) { return read_f64(value); }
JsonRead<double> json_read_f64(JsonView value) { return read_f64(value); }

}  // namespace fotarium::core
