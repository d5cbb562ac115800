#include "core/persist/json.h"

#include <charconv>
#include <cmath>

#include "core/persist/hex.h"

namespace fotarium::core {

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        append_hex_byte(out, c);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

namespace {

// Writes shortest round-trip digits (taken from the scientific form of to_chars) in
// plain notation when the decimal exponent lies in [lowest, highest], else as d[.ddd]e±N.
template <typename Float>
void append_float(std::string& out, Float value, int lowest, int highest) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  std::string_view exponent_text = text.substr(e + 1);
  bool negative_exponent = exponent_text.front() == '-';
  if (exponent_text.front() == '+' || exponent_text.front() == '-') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (negative_exponent) exponent = -exponent;

  char digits[32];
  std::size_t count = 0;
  for (char c : mantissa) {
    if (c != '.') digits[count++] = c;
  }

  if (exponent >= lowest && exponent <= highest) {
    if (exponent >= 0) {
      std::size_t integer_digits = static_cast<std::size_t>(exponent) + 1;
      if (count <= integer_digits) {
        out.append(digits, count);
        out.append(integer_digits - count, '0');
        out += ".0";
      } else {
        out.append(digits, integer_digits);
        out += '.';
        out.append(digits + integer_digits, count - integer_digits);
      }
    } else {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, count);
    }
    return;
  }
  out += digits[0];
  if (count > 1) {
    out += '.';
    out.append(digits + 1, count - 1);
  }
  out += exponent < 0 ? "e-" : "e+";
  char exponent_buffer[8];
  auto exponent_end =
      std::to_chars(exponent_buffer, exponent_buffer + sizeof exponent_buffer, exponent < 0 ? -exponent : exponent);
  out.append(exponent_buffer, exponent_end.ptr);
}

}  // namespace

void append_json_f64(std::string& out, double value) { append_float(out, value, -5, 15); }
void append_json_f32(std::string& out, float value) { append_float(out, value, -6, 12); }

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_ += ',';
  level.empty = false;
  if (layout_ == Layout::Indented) {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
  }
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  levels_.push_back({});
}

void JsonWriter::end_object() {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (layout_ == Layout::Indented && !empty) {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
  }
  out_ += '}';
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  levels_.push_back({});
}

void JsonWriter::end_array() {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (layout_ == Layout::Indented && !empty) {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
  }
  out_ += ']';
}

void JsonWriter::key(std::string_view key) {
  before_value();
  append_json_string(out_, key);
  out_ += layout_ == Layout::Indented ? ": " : ":";
  after_key_ = true;
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::uint(std::uint64_t value) {
  before_value();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out_.append(buffer, end);
}

void JsonWriter::integer(std::int64_t value) {
  before_value();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out_.append(buffer, end);
}

void JsonWriter::f64(double value) {
  before_value();
  append_json_f64(out_, value);
}

void JsonWriter::f32(float value) {
  before_value();
  append_json_f32(out_, value);
}

void JsonWriter::string(std::string_view value) {
  before_value();
  append_json_string(out_, value);
}

void JsonWriter::raw(std::string_view json_text) {
  before_value();
  out_ += json_text;
}

void JsonWriter::value(const Json& value) {
  switch (value.type()) {
    case JsonType::Null: null(); return;
    case JsonType::Bool: boolean(value.as_bool()); return;
    case JsonType::UInt: uint(value.as_uint()); return;
    case JsonType::Int: integer(value.as_int()); return;
    case JsonType::Float: f64(value.as_double()); return;
    case JsonType::String: string(value.as_string()); return;
    case JsonType::Array:
      begin_array();
      for (const Json& element : value.as_array()) this->value(element);
      end_array();
      return;
    case JsonType::Object:
      begin_object();
      for (const auto& [member_key, member] : value.as_object()) {
        key(member_key);
        this->value(member);
      }
      end_object();
      return;
  }
}

std::string json_to_compact_text(const Json& value) {
  std::string out;
  JsonWriter(out, JsonWriter::Layout::Compact).value(value);
  return out;
}

std::string json_to_indented_text(const Json& value) {
  std::string out;
  JsonWriter(out, JsonWriter::Layout::Indented).value(value);
  return out;
}

}  // namespace fotarium::core
