#include "core/persist/hex.h"

#include <cctype>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(HexDigitValue, ReadsEitherCaseAndNothingElse) {
  const std::string digits = "0123456789abcdef";
  for (int value = 0; value < 16; ++value) {
    EXPECT_EQ(hex_digit_value(digits[value]), value);
    EXPECT_EQ(hex_digit_value(static_cast<char>(std::toupper(digits[value]))), value);
  }
  for (char c : std::string("gG/:@`\x7f\x80\xff ")) EXPECT_EQ(hex_digit_value(c), -1) << static_cast<int>(c);
}

TEST(AppendHexByte, WritesTwoLowerCaseDigits) {
  std::string out = "x";
  for (std::uint8_t byte : {0x00, 0x0f, 0xa0, 0xff}) append_hex_byte(out, byte);
  EXPECT_EQ(out, "x000fa0ff");
}

}  // namespace
}  // namespace fotarium::core
