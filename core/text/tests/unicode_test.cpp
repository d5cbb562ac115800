#include "core/text/unicode.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/run_command.h"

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

TEST(UppercaseKeepingWidth, KeepsCharactersWhoseCapitalIsLonger) {
  const std::pair<char32_t, std::string> cases[] = {
      {U'a', "A"},
      {U'A', "A"},
      {U'1', "1"},
      {U'\u00e9', "\u00c9"},
      {U'\u00df', "\u00df"},  // sharp s: "SS" is two characters
      {U'\u0149', "\u0149"},  // n preceded by apostrophe: two characters
      {U'\ufb01', "\ufb01"},  // the fi ligature: "FI"
      {U'\u01c6', "\u01c4"},  // dz with caron
      {U'\u03c3', "\u03a3"},
      {U'\U00010428', "\U00010400"},  // Deseret: two UTF-16 units on both sides
  };
  for (const auto& [character, text] : cases) {
    EXPECT_EQ(uppercase_char_keeping_width(character), text) << static_cast<std::uint32_t>(character);
  }
}

// Python's str.upper() is the full Unicode mapping too: both must agree on every character
// of the first two planes that Python's Unicode version knows.
TEST(UppercaseKeepingWidth, AgreesWithPythonOnTwoPlanes) {
  // One line per known character that changes ("code upper-code..."), then "unknown" and
  // the ranges of characters Python's Unicode version has not assigned.
  auto listing = command_output(
      "python3 -c \"\n"
      "import unicodedata\n"
      "unknown = []\n"
      "for c in range(0x20000):\n"
      "    if 0xD800 <= c < 0xE000: continue\n"
      "    s = chr(c)\n"
      "    if unicodedata.category(s) == 'Cn':\n"
      "        if unknown and unknown[-1][1] == c - 1: unknown[-1][1] = c\n"
      "        else: unknown.append([c, c])\n"
      "        continue\n"
      "    u = s.upper()\n"
      "    if u != s and len(u.encode('utf-16-le')) == len(s.encode('utf-16-le')):\n"
      "        print(c, *(ord(x) for x in u))\n"
      "print('unknown', *(f'{a}-{b}' for a, b in unknown))\n"
      "\"");
  if (!listing) GTEST_SKIP() << "python3 is not available";

  std::map<char32_t, std::string> changed;
  std::vector<std::pair<char32_t, char32_t>> unknown;
  std::istringstream lines(*listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    if (line.starts_with("unknown")) {
      std::string word;
      fields >> word;
      for (std::uint32_t first, last; fields >> first && fields.get() == '-' && fields >> last;) {
        unknown.emplace_back(first, last);
      }
      continue;
    }
    std::uint32_t code = 0;
    fields >> code;
    std::string upper;
    for (std::uint32_t point; fields >> point;) append_code_point(upper, point);
    changed[code] = upper;
  }
  ASSERT_GT(changed.size(), 1000u) << "python's listing looks cut short";
  ASSERT_FALSE(unknown.empty());

  std::vector<bool> is_unknown(0x20000, false);
  for (const auto& [first, last] : unknown) {
    for (char32_t c = first; c <= last && c < 0x20000; ++c) is_unknown[c] = true;
  }
  std::vector<std::uint32_t> disagreements;
  for (char32_t c = 0; c < 0x20000; ++c) {
    if ((c >= 0xD800 && c < 0xE000) || is_unknown[c]) continue;
    std::string expected;
    if (auto found = changed.find(c); found != changed.end()) {
      expected = found->second;
    } else {
      append_code_point(expected, c);
    }
    if (uppercase_char_keeping_width(c) != expected) disagreements.push_back(c);
  }
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " characters differ, the first U+" << std::hex
                                     << (disagreements.empty() ? 0 : disagreements.front());
}

}  // namespace
}  // namespace fotarium::core
