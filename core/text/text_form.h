// Diagnostic text forms: one line that names a value's type and its fields, or an
// enumeration's variant and what it carries, always in declaration order. Automation
// reports, failed self-test checks and the update test print them, and a few parts of
// the program use them as identity keys, so every type follows the same rules:
//
//   record:      Name { field: value, other: value }
//   tuple:       Name(value, value)
//   variant:     Name, Name(value), or Name { field: value }
//   text, path:  "quoted" with \\ \" \t \n \r \0 escaped, other characters that are not
//                printable as \u{hex}, and each byte that is not UTF-8 as \xNN (two
//                lower-case hex digits), so every form is one line of valid UTF-8
//   optional:    None or Some(value);  outcome: Ok(value) or Err(error)
//   list, set:   [a, b];  map: {key: value, key: value};  flags: true, false
//   numbers:     whole numbers in decimal; fractions in the fewest digits that read back
//                as the same value, always with a point (2.0, 0.25), in exponent form
//                (1e16, 2.5e-5) from 1e16 up and below 1e-4; the empty value: ()
//
// Each type has an overload of `write_text_form(std::string&, const T&)` in its own
// namespace; `text_form(value)` gives the line as a new text.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace fotarium::core {

void write_text_form(std::string& out, bool value);
void write_text_form(std::string& out, double value);
void write_text_form(std::string& out, float value);
void write_text_form(std::string& out, std::string_view text);
inline void write_text_form(std::string& out, const std::string& text) { write_text_form(out, std::string_view(text)); }
inline void write_text_form(std::string& out, const char* text) { write_text_form(out, std::string_view(text)); }
void write_text_form(std::string& out, const std::filesystem::path& path);
void write_text_form(std::string& out, std::monostate);

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
void write_text_form(std::string& out, T value) {
  out += std::to_string(value);
}

template <class T>
void write_text_form(std::string& out, const std::optional<T>& value);
template <class T>
void write_text_form(std::string& out, const std::vector<T>& values);
template <class T, class C>
void write_text_form(std::string& out, const std::set<T, C>& values);
template <class K, class V, class C>
void write_text_form(std::string& out, const std::map<K, V, C>& values);
template <class A, class B>
void write_text_form(std::string& out, const std::pair<A, B>& value);
template <class T, class E>
void write_text_form(std::string& out, const std::expected<T, E>& value);

template <class T>
void write_text_form(std::string& out, const std::optional<T>& value) {
  if (!value) {
    out += "None";
    return;
  }
  out += "Some(";
  write_text_form(out, *value);
  out += ')';
}

template <class Range>
void write_text_form_sequence(std::string& out, const Range& values) {
  out += '[';
  bool first = true;
  for (const auto& value : values) {
    if (!first) out += ", ";
    first = false;
    write_text_form(out, value);
  }
  out += ']';
}

template <class T>
void write_text_form(std::string& out, const std::vector<T>& values) {
  write_text_form_sequence(out, values);
}

template <class T, class C>
void write_text_form(std::string& out, const std::set<T, C>& values) {
  write_text_form_sequence(out, values);
}

template <class K, class V, class C>
void write_text_form(std::string& out, const std::map<K, V, C>& values) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : values) {
    if (!first) out += ", ";
    first = false;
    write_text_form(out, key);
    out += ": ";
    write_text_form(out, value);
  }
  out += '}';
}

// A pair is a tuple without a name.
template <class A, class B>
void write_text_form(std::string& out, const std::pair<A, B>& value) {
  out += '(';
  write_text_form(out, value.first);
  out += ", ";
  write_text_form(out, value.second);
  out += ')';
}

template <class T, class E>
void write_text_form(std::string& out, const std::expected<T, E>& value) {
  if (value) {
    out += "Ok(";
    if constexpr (std::is_void_v<T>) {
      out += "()";
    } else {
      write_text_form(out, *value);
    }
  } else {
    out += "Err(";
    write_text_form(out, value.error());
  }
  out += ')';
}

// Writes "Name { a: 1, b: 2 }" one field at a time; `end` closes it.
class TextFormRecord {
 public:
  TextFormRecord(std::string& out, std::string_view name) : out_(out) {
    out_ += name;
    out_ += " { ";
  }
  template <class T>
  TextFormRecord& field(std::string_view name, const T& value) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
    write_text_form(out_, value);
    return *this;
  }
  void end() { out_ += " }"; }

 private:
  std::string& out_;
  bool first_ = true;
};

// Writes "Name(a, b)" one value at a time; `end` closes it.
class TextFormTuple {
 public:
  TextFormTuple(std::string& out, std::string_view name) : out_(out) {
    out_ += name;
    out_ += '(';
  }
  template <class T>
  TextFormTuple& value(const T& value) {
    if (!first_) out_ += ", ";
    first_ = false;
    write_text_form(out_, value);
    return *this;
  }
  void end() { out_ += ')'; }

 private:
  std::string& out_;
  bool first_ = true;
};

// The value's text form as a new text.
template <class T>
std::string text_form(const T& value) {
  std::string out;
  write_text_form(out, value);
  return out;
}

}  // namespace fotarium::core
