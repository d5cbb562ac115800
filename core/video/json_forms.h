// The value forms every record of the video edit document shares: the number form of
// real values, kept JSON parts and the test of whether one is worth writing, kept keys,
// the compact text and the JSON form of a speed curve.
//
// Readers built on these are lenient: a value of the wrong type reads as absent and is
// not kept. Writers put their own keys first and add a kept key only where the object
// does not hold that key yet.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persist/json.h"
#include "core/video/json_ref.h"

namespace fotarium::core::video {

// One point of a speed curve: a position from 0 (the clip's in) to 1 (its out) and the
// speed there.
struct SpeedPoint {
  double at = 0;
  double speed = 1;
  friend bool operator==(const SpeedPoint&, const SpeedPoint&) = default;
};

// A real value as the document writes it: a whole value below 9e15 in magnitude as an
// integer (-3.0 gives -3), any other finite value as a float, a value that is not
// finite as null.
Json json_number(double value);

// Present and a boolean, a number, a text, or an array or object with an element.
// Null, an empty array, an empty object and an absent value are not worth writing.
bool json_is_meaningful(const Json* value);
inline bool json_is_meaningful(const std::optional<Json>& value) {
  return json_is_meaningful(value ? &*value : nullptr);
}

// The compact text: no white space, keys in byte order, only '"', '\\' and control
// characters escaped, shortest round-trip floats.
std::string json_compact_text(const Json& value);

// [{"at":…,"speed":…}, …] in list order, both numbers in the number form.
Json speed_points_to_json(const std::vector<SpeedPoint>& points);
void write_speed_points(JsonWriter& writer, const std::vector<SpeedPoint>& points);
// An array whose every element is an object with numbers "at" and "speed"; anything
// else, or one bad element, gives no curve. An empty array gives an empty curve.
std::optional<std::vector<SpeedPoint>> speed_curve_from_json(const std::optional<JsonRef>& value);
std::optional<std::vector<SpeedPoint>> speed_curve_from_json(const Json* value);

// Writes a real value in the number form.
void write_json_number(JsonWriter& writer, double value);

// Writes one object of a record straight to text: the record's own members, which must
// be started in ascending byte order of their keys, with its kept keys merged in between
// (a kept key is skipped when the record writes that key itself). Closes the object when
// it goes out of scope.
class JsonObjectOut {
 public:
  JsonObjectOut(JsonWriter& writer, const JsonObject& kept);
  explicit JsonObjectOut(JsonWriter& writer);
  ~JsonObjectOut();
  JsonObjectOut(const JsonObjectOut&) = delete;
  JsonObjectOut& operator=(const JsonObjectOut&) = delete;
  // Starts the member; the writer then takes its value.
  JsonWriter& operator[](std::string_view key);

 private:
  JsonWriter& writer_;
  JsonObject::const_iterator next_kept_;
  JsonObject::const_iterator end_kept_;
};

// Starts the member `key` with a kept part when that part is worth writing.
void write_kept_part(JsonObjectOut& object, std::string_view key, const std::optional<Json>& part);

// The tree of text a record writer made (null should it nest deeper than the parser reads).
Json json_from_written_text(std::string_view text);
// The tree of what a record writer writes.
template <typename Write>
Json json_written_by(Write write) {
  std::string text;
  JsonWriter writer(text);
  write(writer);
  return json_from_written_text(text);
}

// Copies of the members of `object` whose key is none of `known` (null values too).
JsonObject json_extra_keys(const JsonObject& object, std::initializer_list<std::string_view> known);
// Adds each kept key that `out` does not hold yet: a written key always wins.
void json_put_kept(JsonObject& out, const JsonObject& kept);

// A copy of the member's value; nothing when it is missing or null.
std::optional<Json> json_get_value(const JsonObject& object, std::string_view key);

// Readers of one member, each giving nothing for a value of another type.
const Json* json_member(const JsonObject& object, std::string_view key);
std::optional<std::string> json_text(const Json* value);
// Any number as a double (integers converted).
std::optional<double> json_double(const Json* value);
// Any finite number as a double.
std::optional<double> json_finite(const Json* value);
// An integer that fits a signed 64-bit integer; floats (2.0 included) and unsigned
// integers above 2^63 - 1 give nothing.
std::optional<std::int64_t> json_int64(const Json* value);
std::optional<bool> json_bool(const Json* value);
// True only for the JSON value true.
bool json_is_true(const Json* value);

}  // namespace fotarium::core::video
