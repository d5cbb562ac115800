#include "core/text/natural_order.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testing/strict_weak_order.h"

namespace fotarium::core {
namespace {

struct Ordered {
  std::string lesser;
  std::string greater;
};

TEST(NaturalCompare, OrdersPairsBothWays) {
  const Ordered cases[] = {
      // Digit runs compare as numbers.
      {"IMG_9.jpg", "IMG_10.jpg"},
      {"file2", "file10"},
      {"x99999999999999999999", "x100000000000000000000"},  // wider than 64 bits
      {"a2b", "a02c"},  // the runs are equal, the letters after them decide
      {"a02b", "a2c"},
      {"img_9", "IMG_0010"},
      // Equal through the folded walk: bytes, then length decide.
      {"a01", "a1"},
      {"007", "7"},
      {"a0", "a00"},
      {"Img", "img"},
      {"Photo", "photo"},
      {"É", "é"},
      // A text that ends first is less.
      {"", "a"},
      {"a", "ab"},
      {"7", "007a"},
      // A digit against anything else compares as a character.
      {"a!", "a1"},
      {"a1", "a_"},
      // ASCII case folding decides before the bytes do ("B" < "a" by bytes).
      {"a", "B"},
      // Latin-1 capitals fold onto their small letters, and sort after ASCII.
      {"éa", "Éb"},
      {"þa", "Þb"},
      {"z", "á"},
      // U+00D7 is not a letter and stays below U+00F7.
      {"×b", "÷a"},
      // Above U+00FF the simple lower-case mapping folds.
      {"σa", "Σb"},
      {"жa", "Жb"},
      {"ẞa", "ßb"},
  };
  for (const Ordered& c : cases) {
    EXPECT_EQ(natural_compare(c.lesser, c.greater), std::strong_ordering::less) << c.lesser << " < " << c.greater;
    EXPECT_EQ(natural_compare(c.greater, c.lesser), std::strong_ordering::greater) << c.greater << " > " << c.lesser;
  }
}

std::vector<std::string> tricky_names() {
  return {"",     "a",     "A",     "a1",    "a01",  "a001", "a1b",  "a01b", "A1b",  "a10",  "a9",
          "a 1",  "a_1",   "0",     "00",    "007",  "7",    "7a",   "Img",  "img",  "IMG",  "É",
          "é",    "e",     "f",     "ẞ",     "ß",    "ss",   "Σ",    "σ",    "ς",    "×",    "÷",
          "x\xff", "x\xfe", "z",    "Z10",   "z9",   "z09",  "1a",   "01a",  "10"};
}

// Sorting needs a consistent order: identical texts only are equal, swapping the
// arguments reverses the result, and the order is transitive.
TEST(NaturalCompare, IsATotalOrder) {
  std::vector<std::string> names = tricky_names();
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      auto ab = natural_compare(a, b);
      EXPECT_EQ(ab == 0, a == b) << a << " vs " << b;
      EXPECT_EQ(ab, 0 <=> natural_compare(b, a)) << a << " vs " << b;
      for (const std::string& c : names) {
        if (ab < 0 && natural_compare(b, c) < 0) {
          EXPECT_TRUE(natural_compare(a, c) < 0) << a << " < " << b << " < " << c;
        }
      }
    }
  }
}

// The sort keys order texts as natural_compare does, for every pair of texts: the
// tricky names, the ordered pairs above, and random texts of digits, letters of both
// cases, Latin-1 and other letters, NUL, bytes that are not UTF-8 and runs of more than
// 255 digits.
TEST(NaturalSortKey, OrdersAsNaturalCompare) {
  std::vector<std::string> texts = tricky_names();
  using namespace std::string_literals;
  for (const std::string& text : {"a\0b"s, "a\0"s, "a"s, "\0"s, "x"s + std::string(300, '7'),
                                  "x"s + std::string(299, '9') + "a", "x"s + std::string(256, '0') + "5", "\u212a1"s,
                                  "k1"s, "K1"s, "\u00d7"s, "\xc3"s, "\xc3\xa9"s}) {
    texts.push_back(text);
  }
  std::mt19937 random(11);
  const std::vector<std::string> pieces = {"0", "1", "9", "00", "07", "10", "a", "A", "b", "Z", "_", " ", ".",
                                           "\u00e9", "\u00c9", "\u00d7", "\u03a3", "\u03c3", "\u212a", "\xff",
                                           std::string(1, '\0'), "~", "/"};
  for (int i = 0; i < 400; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 6);
    for (int p = 0; p < length; ++p) text += pieces[random() % pieces.size()];
    texts.push_back(text);
  }
  std::vector<std::string> keys;
  for (const std::string& text : texts) {
    std::string key = "prefix";  // keys are appended to what the buffer holds
    append_natural_sort_key(key, text);
    EXPECT_EQ(key.size() - 6, natural_sort_key_size(text)) << text;
    keys.push_back(key.substr(6));
  }
  for (std::size_t a = 0; a < texts.size(); ++a) {
    for (std::size_t b = 0; b < texts.size(); ++b) {
      ASSERT_EQ(keys[a] <=> keys[b], natural_compare(texts[a], texts[b]))
          << "'" << texts[a] << "' vs '" << texts[b] << "'";
    }
  }
}

TEST(NaturalCompare, StableSortOfRecordsKeepsEqualNamesInListedOrder) {
  struct Named {
    std::string name;
    int listed;
  };
  std::vector<Named> files = {{"IMG_10.jpg", 0}, {"img_2.jpg", 1}, {"IMG_10.jpg", 2}, {"IMG_2.jpg", 3},
                              {"IMG_10.jpg", 4}};
  std::stable_sort(files.begin(), files.end(),
                   [](const Named& a, const Named& b) { return natural_compare(a.name, b.name) < 0; });
  std::vector<int> order;
  for (const Named& file : files) order.push_back(file.listed);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2, 4}));
}

TEST(CompareFolderPaths, OrdersPathsPartByPart) {
  using Path = std::optional<std::string_view>;
  struct Case {
    Path lesser;
    Path greater;
  };
  const Case cases[] = {
      {std::nullopt, ""},
      {std::nullopt, "a"},
      {"", "a"},
      {"2024", "2024/May"},
      {"2024/May", "2024/May/Day 2"},
      {"a/2", "a/10"},
      // Components equal but for ASCII case are passed over; the next pair decides.
      {"trips/a", "Trips/b"},
      // Other letters are not passed over: natural_compare decides on them.
      {"Éa/y", "éa/x"},
      // Empty components are kept.
      {"a//b", "a/b"},
      {"a", "a/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_folder_paths(c.lesser, c.greater), std::strong_ordering::less)
        << c.lesser.value_or("(none)") << " < " << c.greater.value_or("(none)");
    EXPECT_EQ(compare_folder_paths(c.greater, c.lesser), std::strong_ordering::greater)
        << c.greater.value_or("(none)") << " > " << c.lesser.value_or("(none)");
  }
  EXPECT_EQ(compare_folder_paths(std::nullopt, std::nullopt), std::strong_ordering::equal);
  EXPECT_EQ(compare_folder_paths("", ""), std::strong_ordering::equal);
  EXPECT_EQ(compare_folder_paths("Trips/A", "trips/a"), std::strong_ordering::equal);
}

TEST(CompareFolderPaths, SortsAFolderBeforeItsSubfolders) {
  std::vector<std::string> folders = {"b", "a/c", "A/b", "a", "", "a/b/x", "a10", "a9", "b/a"};
  std::stable_sort(folders.begin(), folders.end(),
                   [](const std::string& x, const std::string& y) { return compare_folder_paths(x, y) < 0; });
  EXPECT_EQ(folders, (std::vector<std::string>{"", "a", "A/b", "a/b/x", "a/c", "a9", "a10", "b", "b/a"}));
}

// Passing over components equal but for ASCII case, and then ordering the rest by a
// natural order whose last word is byte order, does not give a strict weak order when
// digits meet case: "a01" passes over "A01", yet "A01" < "A1" < "a01". Sorting with it
// must still end with every path kept.
TEST(CompareFolderPaths, CaseThenDigitsIsNotTransitiveButSortsSafely) {
  EXPECT_EQ(compare_folder_paths("a01", "A01"), std::strong_ordering::equal);
  EXPECT_EQ(compare_folder_paths("A01", "A1"), std::strong_ordering::less);
  EXPECT_EQ(compare_folder_paths("A1", "a01"), std::strong_ordering::less);

  std::vector<std::string> paths;
  for (const char* first : {"a01", "A01", "A1", "a1", "a001", "A001", "a10", "A9", "b", "B"}) {
    paths.emplace_back(first);
    for (const char* second : {"x01", "X1", "X01", "x"}) paths.push_back(std::string(first) + "/" + second);
  }
  std::vector<std::string> expected = paths;
  std::sort(expected.begin(), expected.end());
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::vector<std::string> sorted = shuffled(paths, seed);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::string& x, const std::string& y) { return compare_folder_paths(x, y) < 0; });
    std::vector<std::string> kept = sorted;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, expected) << seed;
  }
}

}  // namespace
}  // namespace fotarium::core
