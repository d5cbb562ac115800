// Unicode text handling shared by the catalogue: case mapping and white space (ICU),
// lossy UTF-8 decoding, code unit counts and replacing parts of a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fotarium::core {

// Full Unicode lower-casing (root locale: "ẞ" gives "ß", final sigma in context).
std::string to_lower_full(std::string_view text);
// Full Unicode upper-casing ("ß" gives "SS").
std::string to_upper_full(std::string_view text);
// The simple (one character to one character) lower-case mapping of one code point.
char32_t simple_lower(char32_t code_point);
// Whether every byte is below 0x80.
bool is_ascii(std::string_view text);
// One byte with an ASCII capital lower-cased (or a small letter upper-cased); every other
// byte unchanged.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// ASCII letters lower-cased (upper-cased); every other byte unchanged.
std::string to_lower_ascii(std::string_view text);
std::string to_upper_ascii(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix);

// Whether a code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point);
// Whether a code point is a letter or a digit: the Alphabetic property, or a number of
// category Nd, Nl or No.
bool is_alphanumeric(char32_t code_point);
// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);
// The text without ASCII white space (space, tab, line feed, form feed, carriage return) at either end.
std::string_view trim_ascii_white_space(std::string_view text);

// Bytes decoded as UTF-8, each maximal invalid subsequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// The code point that starts at `index` of valid UTF-8 text; advances `index` past it.
char32_t next_code_point(std::string_view text, std::size_t& index);
void append_code_point(std::string& out, char32_t code_point);

// Number of Unicode scalar values (characters) of valid UTF-8 text.
std::size_t code_point_count(std::string_view text);
// The longest prefix of the text that fits in `max_bytes` without cutting a UTF-8
// sequence in two.
std::string_view utf8_prefix_within(std::string_view text, std::size_t max_bytes);
// Number of UTF-16 code units the text encodes to: 1 per character below U+10000, 2 above.
std::size_t utf16_unit_count(std::string_view text);

// The text with every occurrence of `from` (which must not be empty) replaced by `to`,
// found from left to right without overlapping.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// The character's full upper-case mapping when it keeps the same UTF-16 length, else the
// character itself (the sharp s stays as it is). Video titles upper-case letter by letter.
std::string uppercase_char_keeping_width(char32_t character);

}  // namespace fotarium::core
