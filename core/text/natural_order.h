// The order in which the library shows names: file names, folder names and the
// components of folder paths, with runs of digits compared as numbers.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::core {

// Walks both texts together. Where both stand at an ASCII digit, the two digit runs are
// compared as numbers (leading zeros skipped, then more digits is greater, then digit
// by digit). Otherwise one character of each is compared after folding to lower case:
// ASCII letters, U+00C0 to U+00DE except U+00D7 (by adding 32), and characters above
// U+00FF by their simple lower-case mapping. A text that ends first is less. Texts
// that never differ this way are then ordered byte by byte and by length, so only
// identical texts are equal ("a01" before "a1", "Img" before "img").
std::strong_ordering natural_compare(std::string_view a, std::string_view b);

// A sort key of the text: the keys of two texts compare byte by byte (as unsigned
// bytes, a key that is a prefix of another first) in the order of natural_compare of the
// texts. For sorting many texts, where making each key once costs less than decoding and
// folding the texts in every comparison. Each step of natural_compare is one element of
// the key: a character its folded code point in UTF-8, a run of digits "0", its length
// without leading zeros (one byte below 255, else 255 and four bytes) and those digits,
// a NUL character 0 and 1; then 0 and 0, and the text itself, which decides between
// texts that no step tells apart.
//
// The key's length in bytes; the key written at `out` (which must have room for that
// many bytes), returning where it ends; and the key appended to a text.
std::size_t natural_sort_key_size(std::string_view text);
char* write_natural_sort_key(char* out, std::string_view text);
void append_natural_sort_key(std::string& out, std::string_view text);

// Orders folder paths relative to a project ("/" between components). An absent path
// is less than any present one. Present paths are split at every "/" (empty parts
// kept); parts equal when ASCII case is ignored are passed over and the first other
// pair decides with natural_compare. When all shared parts pass, fewer parts is less.
// The project folder itself, the empty path, thus comes before every other folder.
std::strong_ordering compare_folder_paths(std::optional<std::string_view> a,
                                          std::optional<std::string_view> b);

}  // namespace fotarium::core
