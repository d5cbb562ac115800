#include "core/scan/duplicates.h"

#include <cmath>
#include <cstddef>

#include "core/text/unicode.h"

namespace fotarium::core {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The name before its last "."; the whole name when it has none or when its only "."
// starts it (".profile").
std::string_view name_stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

// The start of the run of ASCII digits that ends `text`; text.size() when there is none.
std::size_t trailing_digits_start(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0 && is_ascii_digit(text[start - 1])) --start;
  return start;
}

// " copy 2": the word copy, a space and a number.
bool ends_with_numbered_copy(std::string_view stem) {
  const std::size_t digits = trailing_digits_start(stem);
  if (digits == stem.size() || digits == 0) return false;
  return stem.substr(0, digits).ends_with(" copy ");
}

// "(2)": a number in parentheses.
bool ends_with_number_in_parentheses(std::string_view stem) {
  if (!stem.ends_with(')')) return false;
  const std::string_view inside = stem.substr(0, stem.size() - 1);
  const std::size_t digits = trailing_digits_start(inside);
  return digits < inside.size() && digits > 0 && inside[digits - 1] == '(';
}

// "1234-1": a camera's number, a separator and one more digit, as phones and cameras
// name a second picture taken in the same second.
bool ends_with_burst_number(std::string_view stem) {
  const std::size_t n = stem.size();
  if (n < 5 || !is_ascii_digit(stem[n - 1])) return false;
  const char separator = stem[n - 2];
  if (separator != ' ' && separator != '-' && separator != '_') return false;
  const std::string_view before = stem.substr(0, n - 2);
  return before.size() - trailing_digits_start(before) >= 3;
}

std::size_t path_part_count(std::string_view path) {
  std::size_t count = 0;
  bool in_part = false;
  for (char c : path) {
    if (c == '/') {
      in_part = false;
    } else if (!in_part) {
      in_part = true;
      ++count;
    }
  }
  return count;
}

}  // namespace

bool looks_like_a_copy(std::string_view name) {
  const std::string lowered = to_lower_full(name_stem(name));
  const std::string_view stem = trim_white_space_end(lowered);
  return stem.starts_with("copy of ") || stem.ends_with(" copy") || ends_with_numbered_copy(stem) ||
         ends_with_number_in_parentheses(stem) || ends_with_burst_number(stem);
}

bool duplicate_keep_order(const DuplicateCandidate& a, const DuplicateCandidate& b) {
  if (a.keep_score != b.keep_score) return a.keep_score > b.keep_score;

  const bool a_copy = looks_like_a_copy(a.name);
  const bool b_copy = looks_like_a_copy(b.name);
  if (a_copy != b_copy) return b_copy;

  // File systems and copy tools keep times only to the second or two, so times closer
  // than that say nothing about which file came first. Such near times can chain
  // (0 s, 0.8 s, 1.6 s): over a chain this step alone is not transitive.
  const double apart = std::fabs(a.modified - b.modified);
  if (apart > 1000) return a.modified < b.modified;

  const std::size_t a_parts = path_part_count(a.relative_path);
  const std::size_t b_parts = path_part_count(b.relative_path);
  if (a_parts != b_parts) return a_parts < b_parts;

  return to_lower_full(a.relative_path) < to_lower_full(b.relative_path);
}

}  // namespace fotarium::core
