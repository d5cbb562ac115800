// UTF-8 as the text engine reads it. Texts reach the window from file names and folder
// names, which are bytes: a byte sequence that is not UTF-8 is shown with U+FFFD in place of
// each maximal ill-formed part, never dropped and never read past.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fotarium::app::ui::kit::text {

inline constexpr char32_t replacement_character = 0xFFFD;

// The code point starting at `at` and the byte after it; an ill-formed sequence reads as
// U+FFFD and covers the bytes up to the next possible start.
struct Decoded {
  char32_t code_point;
  std::size_t next;
};
Decoded decode_utf8(std::string_view text, std::size_t at);

// Appends `c` as UTF-8.
void append_utf8(std::string& out, char32_t c);

bool is_valid_utf8(std::string_view text);
// The text with every ill-formed part replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// True when some character of the (well-formed) text may make it right to left (Hebrew,
// Arabic and the other right-to-left scripts, or a bidirectional control), so that the
// bidirectional algorithm has to run; false lets left-to-right text skip it.
bool may_need_bidi(std::string_view valid_utf8);

// The text in UTF-16 for ICU, and for every UTF-16 unit the byte offset of its character.
struct Utf16 {
  std::u16string units;
  std::vector<std::uint32_t> byte_of_unit;  // one more entry: the text's size
};
Utf16 to_utf16(std::string_view valid_utf8);

}  // namespace fotarium::app::ui::kit::text
