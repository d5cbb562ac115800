#include "core/persist/splitmix64.h"

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

// The reference outputs published with the generator (Vigna's splitmix64.c): seed 0,
// and seed 1234567 as its test program prints it in decimal.
TEST(SplitMix64, GivesThePublishedOutputs) {
  EXPECT_EQ(splitmix64_output(0, 1), 0xe220a8397b1dcdafull);
  EXPECT_EQ(splitmix64_output(0, 2), 0x6e789e6aa1b965f4ull);
  EXPECT_EQ(splitmix64_output(0, 3), 0x06c45d188009454full);
  EXPECT_EQ(splitmix64_output(1234567, 1), 6457827717110365317ull);
  EXPECT_EQ(splitmix64_output(1234567, 2), 3203168211198807973ull);
  EXPECT_EQ(splitmix64_output(1234567, 3), 9817491932198370423ull);
}

TEST(SplitMix64, HexPairKeepsLeadingZeros) {
  EXPECT_EQ(splitmix64_hex_pair(0), "e220a8397b1dcdaf6e789e6aa1b965f4");
  // The third state of seed 0 is the second of seed γ: its output has a leading zero digit.
  EXPECT_EQ(splitmix64_hex_pair(kSplitMix64Gamma), "6e789e6aa1b965f406c45d188009454f");
}

}  // namespace
}  // namespace fotarium::core
