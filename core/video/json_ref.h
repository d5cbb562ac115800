// A read-only handle on a JSON value that is either a node of an owning tree or a view
// into a parsed document, so that one reader serves both: records kept as trees, and
// whole edit documents read straight from the parser without building a tree first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/persist/json.h"
#include "core/persist/json_fields.h"

namespace fotarium::core::video {

class JsonRef {
 public:
  JsonRef(const Json& value) : value_(&value) {}
  JsonRef(JsonView value) : value_(value) {}

  JsonType type() const;
  bool is_null() const { return type() == JsonType::Null; }
  bool is_bool() const { return type() == JsonType::Bool; }
  bool is_uint() const { return type() == JsonType::UInt; }
  bool is_int() const { return type() == JsonType::Int; }
  bool is_number() const { return is_uint() || is_int() || type() == JsonType::Float; }
  bool is_string() const { return type() == JsonType::String; }
  bool is_array() const { return type() == JsonType::Array; }
  bool is_object() const { return type() == JsonType::Object; }

  // Each expects the matching type.
  bool as_bool() const;
  std::uint64_t as_uint() const;
  std::int64_t as_int() const;
  double as_double() const;  // any number
  std::string_view as_string() const;

  // The number of elements or members.
  std::size_t size() const;

  // Calls `visit(element)` for each element of an array, in order.
  template <typename Visit>
  void each_element(Visit visit) const {
    if (const Json* const* tree = std::get_if<const Json*>(&value_)) {
      for (const Json& element : (*tree)->as_array()) visit(JsonRef(element));
    } else {
      for (JsonView element : std::get<JsonView>(value_).elements()) visit(JsonRef(element));
    }
  }

  // Calls `visit(key, member)` for each member of an object. A repeated key of a document
  // comes more than once, its later value counting, as a tree would keep it.
  template <typename Visit>
  void each_member(Visit visit) const {
    if (const Json* const* tree = std::get_if<const Json*>(&value_)) {
      for (const auto& [key, member] : (*tree)->as_object()) visit(std::string_view(key), JsonRef(member));
    } else {
      for (auto [key, member] : std::get<JsonView>(value_).members()) visit(key, JsonRef(member));
    }
  }

  // The member with this key (the last one of a repeated key); none for a non-object.
  std::optional<JsonRef> find(std::string_view key) const;

  // An owning copy.
  Json to_json() const;

 private:
  std::variant<const Json*, JsonView> value_;
};

// The members of an object split into those named in `names` (by position, the last of a
// repeated key counting) and copies of all others (the record's kept keys). Nothing for
// a value that is not an object.
template <std::size_t N>
struct JsonRecord {
  std::array<std::optional<JsonRef>, N> known;
  JsonObject extra;
};

template <std::size_t N>
std::optional<JsonRecord<N>> json_record(JsonRef value, const std::array<std::string_view, N>& names) {
  if (!value.is_object()) return std::nullopt;
  JsonRecord<N> record;
  value.each_member([&](std::string_view key, JsonRef member) {
    if (std::optional<std::size_t> index = json_name_index(names, key)) {
      record.known[*index] = member;
    } else {
      record.extra.insert_or_assign(std::string(key), member.to_json());
    }
  });
  return record;
}

// The records of an array that their reader accepts, in order; an empty list for a value
// that is no array.
template <typename Reader>
auto read_json_list(const std::optional<JsonRef>& value, Reader reader) {
  using Record = typename decltype(reader(std::declval<JsonRef>()))::value_type;
  std::vector<Record> records;
  if (!value || !value->is_array()) return records;
  records.reserve(value->size());
  value->each_element([&](JsonRef element) {
    if (std::optional<Record> record = reader(element)) records.push_back(std::move(*record));
  });
  return records;
}

// The elements of an array each read by `reader`, only when every element reads; nothing
// for a value that is no array or for one element that does not read.
template <typename Reader>
auto read_json_list_whole(const std::optional<JsonRef>& value, Reader reader)
    -> std::optional<std::vector<typename decltype(reader(std::declval<JsonRef>()))::value_type>> {
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<typename decltype(reader(std::declval<JsonRef>()))::value_type> records;
  records.reserve(value->size());
  bool whole = true;
  value->each_element([&](JsonRef element) {
    if (!whole) return;
    auto record = reader(element);
    if (record) {
      records.push_back(std::move(*record));
    } else {
      whole = false;
    }
  });
  if (!whole) return std::nullopt;
  return records;
}

// Readers of one member, each giving nothing for a missing value or one of another type.
std::optional<std::string> ref_text(const std::optional<JsonRef>& value);
std::optional<double> ref_double(const std::optional<JsonRef>& value);
std::optional<double> ref_finite(const std::optional<JsonRef>& value);
// An integer that fits a signed 64-bit integer (floats such as 2.0 give nothing).
std::optional<std::int64_t> ref_int64(const std::optional<JsonRef>& value);
std::optional<bool> ref_bool(const std::optional<JsonRef>& value);
bool ref_is_true(const std::optional<JsonRef>& value);
// A copy of a kept part; null reads as absent.
std::optional<Json> ref_kept(const std::optional<JsonRef>& value);

}  // namespace fotarium::core::video
