#include "core/text/natural_order.h"

#include <algorithm>
#include <cstdint>

#include "core/text/unicode.h"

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

namespace {

// Walks the text as append_natural_sort_key describes, handing each byte of its key to
// `put`; counting them and writing them are the same walk.
template <typename Put>
void walk_natural_sort_key(std::string_view text, Put put) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= '0' && byte <= '9') {
      const std::size_t end = digit_run_end(text, i);
      const std::size_t first = skip_zeros(text, i, end);
      const std::size_t length = end - first;
      put('0');
      if (length < 0xFF) {
        put(static_cast<char>(length));
      } else {
        const auto wide = static_cast<std::uint32_t>(std::min<std::size_t>(length, 0xFFFFFFFF));
        put('\xFF');
        for (int shift = 24; shift >= 0; shift -= 8) put(static_cast<char>((wide >> shift) & 0xFF));
      }
      for (std::size_t d = first; d < end; ++d) put(text[d]);
      i = end;
      continue;
    }
    if (byte != 0 && byte < 0x80) {
      put(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte));
      ++i;
      continue;
    }
    const char32_t c = fold_for_order(take_code_point(text, i));
    if (c == 0) {
      put('\0');
      put('\1');
    } else if (c < 0x80) {
      put(static_cast<char>(c));
    } else if (c < 0x800) {
      put(static_cast<char>(0xC0 | (c >> 6)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      put(static_cast<char>(0xE0 | (c >> 12)));
      put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      put(static_cast<char>(0xF0 | (c >> 18)));
      put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  put('\0');
  put('\0');
  for (char c : text) put(c);
}

}  // namespace

std::size_t natural_sort_key_size(std::string_view text) {
  std::size_t size = 0;
  walk_natural_sort_key(text, [&size](char) { ++size; });
  return size;
}

char* write_natural_sort_key(char* out, std::string_view text) {
  walk_natural_sort_key(text, [&out](char c) { *out++ = c; });
  return out;
}

void append_natural_sort_key(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + natural_sort_key_size(text));
  write_natural_sort_key(out.data() + start, text);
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
