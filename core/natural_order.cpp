#include "core/natural_order.h"

#include "core/unicode.h"

namespace fotarium::core {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The case folding of the name order: cheap for ASCII and Latin-1, where most names
// live, and the simple mapping for the rest. It is an order, not a path comparison,
// so it folds case even though the file system does not.
char32_t fold_for_order(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c > 0xFF) return simple_lower(c);
  return c;
}

// The code point at `index` (advancing past it), without calling into the decoder for
// ASCII.
char32_t take_code_point(std::string_view text, std::size_t& index) {
  auto byte = static_cast<unsigned char>(text[index]);
  if (byte < 0x80) {
    ++index;
    return byte;
  }
  return next_code_point(text, index);
}

std::size_t digit_run_end(std::string_view text, std::size_t index) {
  while (index < text.size() && is_ascii_digit(text[index])) ++index;
  return index;
}

std::size_t skip_zeros(std::string_view text, std::size_t index, std::size_t end) {
  while (index < end && text[index] == '0') ++index;
  return index;
}

std::strong_ordering from_int(int compared) {
  if (compared < 0) return std::strong_ordering::less;
  if (compared > 0) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

}  // namespace

std::strong_ordering natural_compare(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size()) {
    if (j >= b.size()) return std::strong_ordering::greater;
    if (is_ascii_digit(a[i]) && is_ascii_digit(b[j])) {
      std::size_t a_end = digit_run_end(a, i);
      std::size_t b_end = digit_run_end(b, j);
      std::size_t a_start = skip_zeros(a, i, a_end);
      std::size_t b_start = skip_zeros(b, j, b_end);
      std::size_t a_length = a_end - a_start;
      std::size_t b_length = b_end - b_start;
      if (a_length != b_length) return a_length <=> b_length;
      auto digits = from_int(a.substr(a_start, a_length).compare(b.substr(b_start, b_length)));
      if (digits != 0) return digits;
      i = a_end;
      j = b_end;
      continue;
    }
    char32_t ca = fold_for_order(take_code_point(a, i));
    char32_t cb = fold_for_order(take_code_point(b, j));
    if (ca != cb) return ca <=> cb;
  }
  if (j < b.size()) return std::strong_ordering::less;
  // Only identical texts may be equal, so that every sort by name is reproducible.
  return from_int(a.compare(b));
}

std::strong_ordering compare_folder_paths(std::optional<std::string_view> a,
                                          std::optional<std::string_view> b) {
  if (!a || !b) return a.has_value() <=> b.has_value();
  std::string_view rest_a = *a;
  std::string_view rest_b = *b;
  while (true) {
    std::size_t cut_a = rest_a.find('/');
    std::size_t cut_b = rest_b.find('/');
    std::string_view part_a = rest_a.substr(0, cut_a);
    std::string_view part_b = rest_b.substr(0, cut_b);
    if (!equals_ignoring_ascii_case(part_a, part_b)) return natural_compare(part_a, part_b);
    bool more_a = cut_a != std::string_view::npos;
    bool more_b = cut_b != std::string_view::npos;
    if (!more_a || !more_b) return more_a <=> more_b;
    rest_a.remove_prefix(cut_a + 1);
    rest_b.remove_prefix(cut_b + 1);
  }
}

}  // namespace fotarium::core
