#include "core/conversions.h"

#include <string>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(NewConversionProfile, HasTheNameAFreshIdAndTheDefaults) {
  Profile profile = new_conversion_profile("DJI D-Log M");
  EXPECT_EQ(profile.name, "DJI D-Log M");
  EXPECT_EQ(profile.badge, "");
  EXPECT_EQ(profile.target, "Rec.709");
  EXPECT_TRUE(profile.enabled);
  EXPECT_FALSE(profile.built_in);
  EXPECT_EQ(profile.lut, "");
  EXPECT_TRUE(profile.keywords.empty());
  EXPECT_EQ(profile.min_bits, 10u);

  ASSERT_EQ(profile.id.size(), 32u);
  EXPECT_EQ(profile.id.find_first_not_of("0123456789abcdef"), std::string::npos) << profile.id;
  EXPECT_NE(new_conversion_profile("DJI D-Log M").id, profile.id);
}

}  // namespace
}  // namespace fotarium::core
