#include "core/reel_summary.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(ReelSummary, JoinsPhotosPartsLengthAndFit) {
  const std::vector<std::string> none;
  const std::vector<std::string> one_caption = {"Rome", "", "Rome"};
  const std::vector<std::string> two_captions = {"Rome", "", "Milan", "Rome", ""};
  const std::vector<std::string> empty_captions = {"", "", ""};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::uint64_t photos;
    double seconds;
    const std::vector<std::string>& captions;
    bool show_parts, total_known;
    std::uint64_t total;
    std::string expected;
  };
  const Case cases[] = {
      {8, 24.4, two_captions, false, false, 0, "8 photos · 24 s"},
      {8, 24.4, one_caption, true, false, 0, "8 photos · 24 s"},
      {8, 24.4, two_captions, true, false, 0, "8 photos · 2 parts · 24 s"},
      {8, 24.4, empty_captions, true, false, 0, "8 photos · 24 s"},
      {1, 12.5, none, true, false, 0, "1 photo · 13 s"},
      {1, 11.5, none, false, false, 0, "1 photo · 12 s"},
      {12, 30, none, false, true, 40, "12 photos · 30 s · 12 of the 40 fit; a longer length uses more"},
      {12, 30, none, false, true, 12, "12 photos · 30 s"},
      {12, 30, none, false, true, 5, "12 photos · 30 s"},
      {12, 30, none, false, false, 40, "12 photos · 30 s"},
      {0, nan, none, false, false, 0, "0 photos · 0 s"},
      {1234, 0.4, two_captions, true, true, 5000,
       "1,234 photos · 2 parts · 0 s · 1234 of the 5000 fit; a longer length uses more"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(job_items_label({c.photos, c.seconds, c.captions}, c.show_parts, c.total_known, c.total), c.expected);
  }
}

}  // namespace
}  // namespace fotarium::core
