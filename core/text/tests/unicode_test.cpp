#include "core/text/unicode.h"

#include <string>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(ReplaceAll, ReplacesFromLeftToRightWithoutOverlapOrRescanning) {
  struct Case {
    std::string text;
    std::string from;
    std::string to;
    std::string replaced;
  };
  const Case cases[] = {
      {"1,5", ",", ".", "1.5"},
      {"", ",", ".", ""},
      {"none", ",", ".", "none"},
      {"aaa", "aa", "b", "ba"},                           // no overlapping matches
      {"&amp;lt;", "&amp;", "&", "&lt;"},                 // what was put in is not looked at again
      {"a&quot;&quot;b", "&quot;", "\"", "a\"\"b"},       // matches next to each other
      {"−5 and −6", "\u2212", "-", "-5 and -6"},          // several bytes at a time
  };
  for (const Case& c : cases) EXPECT_EQ(replace_all(c.text, c.from, c.to), c.replaced) << c.text;
}

TEST(Utf8PrefixWithin, CutsBeforeACharacterThatWouldNotFit) {
  struct Case {
    std::string text;
    std::size_t max_bytes;
    std::string prefix;
  };
  const Case cases[] = {
      {"abc", 3, "abc"},
      {"abc", 10, "abc"},
      {"abc", 0, ""},
      {"aé", 2, "a"},       // two-byte é
      {"aé", 3, "aé"},
      {"a€b", 3, "a"},      // three-byte €
      {"a€b", 4, "a€"},
      {"😀😀", 7, "😀"},    // four bytes each
      {"😀😀", 8, "😀😀"},
      {"😀", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_prefix_within(c.text, c.max_bytes), c.prefix) << c.text << c.max_bytes;
}

// Only the 26 ASCII letters change case: bytes of other scripts, digits and the
// punctuation either side of the letters in ASCII ('@', '[', '`', '{') stay as they are.
TEST(AsciiCase, ChangesOnlyTheAsciiLettersAndLeavesEveryOtherByte) {
  struct Case {
    std::string text;
    std::string lower;
    std::string upper;
    bool ascii;
  };
  const Case cases[] = {
      {"", "", "", true},
      {"IMG_0001.JPG", "img_0001.jpg", "IMG_0001.JPG", true},
      {"@AZ[`az{", "@az[`az{", "@AZ[`AZ{", true},
      {"Ärger.Tif", "Ärger.tif", "ÄRGER.TIF", false},  // Ä is two bytes, not a letter here
      {"İi", "İi", "İI", false},
      {std::string("a\0B", 3), std::string("a\0b", 3), std::string("A\0B", 3), true},
      {"\x7F\x80", "\x7F\x80", "\x7F\x80", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_lower_ascii(c.text), c.lower) << c.text;
    EXPECT_EQ(to_upper_ascii(c.text), c.upper) << c.text;
    EXPECT_EQ(is_ascii(c.text), c.ascii) << c.text;
    EXPECT_TRUE(equals_ignoring_ascii_case(c.lower, c.upper)) << c.text;
  }
  EXPECT_FALSE(equals_ignoring_ascii_case("@", "`"));  // 0x40 and 0x60 differ by the case bit only
  EXPECT_FALSE(equals_ignoring_ascii_case("ä", "Ä"));
  EXPECT_FALSE(equals_ignoring_ascii_case("abc", "ab"));
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    EXPECT_EQ(ascii_lower(c) != c || ascii_upper(c) != c, letter) << byte;
  }
}

}  // namespace
}  // namespace fotarium::core
