#include "app/ui/kit/text/utf8.h"

namespace fotarium::app::ui::kit::text {

Decoded decode_utf8(std::string_view s, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(at);
  if (b0 < 0x80) return {b0, at + 1};
  int length = 0;
  char32_t c = 0;
  // The second byte's range depends on the first, which rules out overlong forms,
  // surrogates and code points above U+10FFFF (Unicode's table of well-formed sequences).
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {replacement_character, at + 1};
  }
  std::size_t i = at + 1;
  for (int k = 1; k < length; ++k, ++i) {
    if (i >= s.size()) return {replacement_character, i};
    unsigned char b = byte(i);
    unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
    if (b < lo || b > hi) return {replacement_character, i};
    c = (c << 6) | (b & 0x3F);
  }
  return {c, i};
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    Decoded d = decode_utf8(s, i);
    // A decoded U+FFFD is well formed only when the bytes were EF BF BD themselves.
    if (d.code_point == replacement_character && s.substr(i, 3) != "\xEF\xBF\xBD") return false;
    i = d.next;
  }
  return true;
}

std::string to_valid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  std::size_t i = 0;
  while (i < s.size()) {
    Decoded d = decode_utf8(s, i);
    append_utf8(out, d.code_point);
    i = d.next;
  }
  return out;
}

namespace {

bool right_to_left_or_control(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x061C ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool may_need_bidi(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // Every right-to-left character and control is at U+0590 or above: two-byte
    // sequences from D6 on, or longer ones.
    if (b < 0xD6) {
      i += b < 0x80 ? 1 : 2;
      continue;
    }
    Decoded d = decode_utf8(s, i);
    if (right_to_left_or_control(d.code_point)) return true;
    i = d.next;
  }
  return false;
}

Utf16 to_utf16(std::string_view s) {
  Utf16 out;
  out.units.reserve(s.size());
  out.byte_of_unit.reserve(s.size() + 1);
  std::size_t i = 0;
  while (i < s.size()) {
    Decoded d = decode_utf8(s, i);
    auto offset = static_cast<std::uint32_t>(i);
    if (d.code_point >= 0x10000) {
      char32_t v = d.code_point - 0x10000;
      out.units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
      out.byte_of_unit.push_back(offset);
      out.byte_of_unit.push_back(offset);
    } else {
      out.units.push_back(static_cast<char16_t>(d.code_point));
      out.byte_of_unit.push_back(offset);
    }
    i = d.next;
  }
  out.byte_of_unit.push_back(static_cast<std::uint32_t>(s.size()));
  return out;
}

}  // namespace fotarium::app::ui::kit::text
