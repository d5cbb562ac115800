#include "media/text_trims.h"

#include <gtest/gtest.h>

#include <string>

namespace fotarium::media {
namespace {

TEST(TextTrims, NulsGoFromTheEndsOnly) {
  using namespace std::string_literals;
  EXPECT_EQ(trim_nuls("\0\0\0"s), "");
  EXPECT_EQ(trim_nuls("a\0b"s), "a\0b"s);
  EXPECT_EQ(trim_nuls("\0\0Canon\0 \0"s), "Canon\0 "s);
  EXPECT_EQ(trim_nuls(""), "");
}

TEST(TextTrims, LeadingDots) {
  EXPECT_EQ(trim_leading_dots("...movie.mp4"), "movie.mp4");
  EXPECT_EQ(trim_leading_dots("movie..mp4."), "movie..mp4.");
  EXPECT_EQ(trim_leading_dots(".."), "");
}

}  // namespace
}  // namespace fotarium::media
