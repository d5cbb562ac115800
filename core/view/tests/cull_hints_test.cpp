#include "core/view/cull_hints.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MedianWhenEnough, NeedsTwelveValues) {
  std::vector<double> values = {5, 1, 9, 3, 7, 11, 2, 8, 4, 10, 6};
  EXPECT_EQ(median_when_enough(values), std::nullopt);
  EXPECT_EQ(median_when_enough({}), std::nullopt);
  values.push_back(12);
  EXPECT_EQ(median_when_enough(values), 7.0);  // the upper of the two middle values
  values.push_back(13);
  EXPECT_EQ(median_when_enough(values), 7.0);
}

TEST(MedianWhenEnough, OrdersByTheTotalOrderOfFloats) {
  // Negative zero comes before positive zero.
  std::vector<double> zeros = {0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0};
  std::optional<double> zero = median_when_enough(zeros);
  ASSERT_TRUE(zero);
  EXPECT_EQ(*zero, 0.0);
  EXPECT_FALSE(std::signbit(*zero));

  // Not-a-number values sit at the ends by their sign.
  std::vector<double> negative_nans(6, -kNaN);
  for (double v : {3.0, 1.0, 6.0, 2.0, 5.0, 4.0}) negative_nans.push_back(v);
  EXPECT_EQ(median_when_enough(negative_nans), 1.0);

  std::vector<double> positive_nans = {kNaN, 2.0, kNaN, 5.0, kNaN, 1.0, kNaN, 4.0, kNaN, 3.0, kNaN, -1.0};
  std::optional<double> middle = median_when_enough(positive_nans);
  ASSERT_TRUE(middle);
  EXPECT_TRUE(std::isnan(*middle));  // six numbers, six NaNs after them: index 6 is the first NaN

  std::vector<double> mixed = {kNaN, -kNaN, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(median_when_enough(mixed), 6.0);
}

}  // namespace
}  // namespace fotarium::core
