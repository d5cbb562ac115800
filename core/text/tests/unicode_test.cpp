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

}  // namespace
}  // namespace fotarium::core
