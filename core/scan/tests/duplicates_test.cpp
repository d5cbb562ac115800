#include "core/scan/duplicates.h"

#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/strict_weak_order.h"

namespace fotarium::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(CopyNames, WhatCopiesAreCalled) {
  struct Case {
    const char* name;
    bool copy;
  };
  const Case cases[] = {
      {"IMG_1 copy.jpg", true},
      {"IMG_1 (2).jpg", true},
      {"IMG_1234-1.jpg", true},
      {"Copy of IMG_1.jpg", true},
      {"IMG_1 - Copy.jpg", true},
      {"IMG_1234.jpg", false},
      // " copy" and a number.
      {"IMG_1 copy 2.jpg", true},
      {"IMG_1 Copy 12.HEIC", true},
      {"copy 2.jpg", false},
      {"IMG_1 copy2.jpg", false},
      // A number in parentheses, also alone.
      {"(3).png", true},
      {"IMG_1 ().jpg", false},
      {"IMG_1 (2a).jpg", false},
      // Three digits or more, one separator, one digit, in a stem of five or more.
      {"DSC_0042_3.NEF", true},
      {"1234 5.jpg", true},
      {"123-4.jpg", true},
      {"12-4.jpg", false},
      {"IMG_1234-12.jpg", false},
      {"IMG_1234.5.jpg", false},
      // The stem: before the last ".", unless that starts the name; trailing white space
      // goes.
      {"Report copy", true},
      {"holiday.copy.jpg", false},
      {"notes copy.", true},
      {".copy", false},
      {"a.b copy.tar", true},
      {"IMG_1 copy \t.jpg", true},
      {"IMG_1 copy\u3000.jpg", true},
      {"copy of .jpg", false},
      {"copy of it.jpg", true},
      {"COPY OF IT", true},
      {"\u0130MG copy.jpg", true},  // lower-casing İ makes the stem longer, not different
      {"Σ COPY.jpg", true},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_a_copy(c.name), c.copy) << c.name;
}

DuplicateCandidate candidate(std::string relative_path, double modified, std::int32_t score = 0) {
  DuplicateCandidate out;
  out.name = relative_path.substr(relative_path.rfind('/') + 1);
  out.relative_path = std::move(relative_path);
  out.modified = modified;
  out.keep_score = score;
  return out;
}

TEST(DuplicateKeepOrder, FirstStepThatTellsApartDecides) {
  struct Case {
    const char* why;
    DuplicateCandidate first;
    DuplicateCandidate second;
  };
  const Case cases[] = {
      {"higher keep score", candidate("deep/down/IMG_1 copy.jpg", 9000, 3), candidate("IMG_1.jpg", 0, 2)},
      {"negative scores too", candidate("IMG_1.jpg", 0, -1), candidate("IMG_1.jpg", 0, -2)},
      {"not named like a copy", candidate("b/IMG_1.jpg", 9000), candidate("IMG_1 (2).jpg", 0)},
      {"both copies: older by 1.5 s", candidate("b/IMG_1 copy.jpg", 1000), candidate("IMG_1 (2).jpg", 2500)},
      {"neither: older by 1.5 s", candidate("b/c/IMG_1.jpg", 1000), candidate("IMG_2.jpg", 2500)},
      {"0.5 s apart: fewer parts", candidate("x/IMG_1.jpg", 1500), candidate("a/b/IMG_1.jpg", 1000)},
      {"1 s apart: fewer parts", candidate("x/IMG_1.jpg", 2000), candidate("a/b/IMG_1.jpg", 1000)},
      {"no time: fewer parts", candidate("x/IMG_1.jpg", kNaN), candidate("a/b/IMG_1.jpg", 1000)},
      {"empty parts do not count", candidate("//x//IMG_1.jpg", 0), candidate("a/b/IMG_1.jpg", 0)},
      {"a backslash is a name character", candidate("a\\b\\IMG_1.jpg", 0), candidate("a/IMG_1.jpg", 0)},
      {"lower-cased paths", candidate("a/IMG_1.jpg", 0), candidate("B/IMG_1.jpg", 0)},
      {"lower-cased paths, full mapping", candidate("\u00e9/IMG_1.jpg", 0), candidate("\u00d6/IMG_1.jpg", 0)},
      {"a prefix first", candidate("a/IMG_1.jpg", 0), candidate("a/IMG_1.jpg2", 0)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(duplicate_keep_order(c.first, c.second)) << c.why;
    EXPECT_FALSE(duplicate_keep_order(c.second, c.first)) << c.why;
  }

  // Equal in every step: neither comes first, and a stable sort keeps them as they came.
  const DuplicateCandidate upper = candidate("A/IMG_1.jpg", 1000);
  const DuplicateCandidate lower = candidate("a/IMG_1.jpg", 1400);
  EXPECT_FALSE(duplicate_keep_order(upper, lower));
  EXPECT_FALSE(duplicate_keep_order(lower, upper));
}

TEST(DuplicateKeepOrder, StrictWeakOrderOnAGeneratedSet) {
  // Times are whole multiples of two seconds, as many file systems keep them, so that no
  // two are within a second of each other without being equal.
  const std::vector<std::string> paths{"IMG_1.jpg",         "IMG_1 copy.jpg", "Trips/IMG_1.jpg",   "trips/IMG_1.jpg",
                                       "Trips/IMG_1 (2).jpg", "a/b/IMG_1.jpg",  "A/B/Copy of IMG_1.jpg", "z/IMG_1.jpg"};
  std::mt19937 random(3);
  std::vector<DuplicateCandidate> candidates;
  for (int i = 0; i < 300; ++i) {
    candidates.push_back(candidate(paths[random() % paths.size()], static_cast<double>(random() % 4) * 2000,
                                   static_cast<std::int32_t>(random() % 3)));
  }
  const std::vector<std::size_t> order = expect_strict_weak_order(candidates, duplicate_keep_order);
  EXPECT_EQ(candidates[order.front()].keep_score, 2);
  EXPECT_FALSE(looks_like_a_copy(candidates[order.front()].name));
}

}  // namespace
}  // namespace fotarium::core
