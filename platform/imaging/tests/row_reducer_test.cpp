#include "platform/imaging/row_reducer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace fotarium::platform::imaging {
namespace {

Bitmap random_picture(std::uint32_t width, std::uint32_t height, unsigned seed) {
  std::mt19937 random(seed);
  Bitmap picture{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    int value = std::uniform_int_distribution<int>(0, 255)(random);
    // A third of the pixels opaque, a few fully transparent, the rest in between.
    if (i % 4 == 3) value = value < 85 ? 255 : value < 100 ? 0 : value;
    picture.pixels[i] = static_cast<std::uint8_t>(value);
  }
  return picture;
}

// The box reduction computed the plain way, in floating point: each block's alpha mean,
// and its colours' means weighted by alpha.
std::vector<std::uint8_t> reference(const Bitmap& picture, std::uint32_t factor) {
  std::uint32_t width = (picture.width + factor - 1) / factor, height = (picture.height + factor - 1) / factor;
  std::vector<std::uint8_t> out(std::size_t{width} * height * 4);
  for (std::uint32_t oy = 0; oy < height; ++oy) {
    for (std::uint32_t ox = 0; ox < width; ++ox) {
      double sums[4] = {0, 0, 0, 0};
      double area = 0;
      for (std::uint32_t y = oy * factor; y < std::min(picture.height, (oy + 1) * factor); ++y) {
        for (std::uint32_t x = ox * factor; x < std::min(picture.width, (ox + 1) * factor); ++x) {
          const std::uint8_t* p = picture.pixels.data() + (std::size_t{y} * picture.width + x) * 4;
          for (int c = 0; c < 3; ++c) sums[c] += static_cast<double>(p[c]) * p[3];
          sums[3] += p[3];
          area += 1;
        }
      }
      std::uint8_t* o = out.data() + (std::size_t{oy} * width + ox) * 4;
      for (int c = 0; c < 3; ++c) o[c] = sums[3] == 0 ? 0 : static_cast<std::uint8_t>(sums[c] / sums[3] + 0.5);
      o[3] = static_cast<std::uint8_t>(sums[3] / area + 0.5);
    }
  }
  return out;
}

// Rows in order (most codecs), from the bottom up (BMP files), and as an interlaced PNG
// gives them (seven passes of every so many pixels of every so many rows) all reduce to
// the same picture, that of the plain computation.
TEST(RowReducer, ReducesRowsInAnyOrderAsTheWholePictureWould) {
  struct Case {
    std::uint32_t width, height, factor;
  };
  const Case cases[] = {{64, 48, 2}, {97, 61, 8}, {100, 3, 7}, {5, 130, 4}, {33, 33, 33}, {40, 30, 1}, {7, 5, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.factor);
    Bitmap picture = random_picture(c.width, c.height, c.width * 31 + c.factor);
    std::vector<std::uint8_t> expected = reference(picture, c.factor);
    EXPECT_EQ(reduced_size({c.width, c.height}, c.factor),
              (PictureSize{(c.width + c.factor - 1) / c.factor, (c.height + c.factor - 1) / c.factor}));
    auto row = [&](std::uint32_t y) { return picture.pixels.data() + std::size_t{y} * c.width * 4; };

    auto in_order = RowReducer::make({c.width, c.height}, c.factor);
    ASSERT_TRUE(in_order.has_value());
    for (std::uint32_t y = 0; y < c.height; ++y) in_order->put_row(y, row(y), c.width);
    auto bottom_up = RowReducer::make({c.width, c.height}, c.factor);
    ASSERT_TRUE(bottom_up.has_value());
    for (std::uint32_t y = c.height; y-- > 0;) bottom_up->put_row(y, row(y), c.width);
    auto interlaced = RowReducer::make({c.width, c.height}, c.factor);
    ASSERT_TRUE(interlaced.has_value());
    static const std::uint32_t start_x[7] = {0, 4, 0, 2, 0, 1, 0}, step_x[7] = {8, 8, 4, 4, 2, 2, 1};
    static const std::uint32_t start_y[7] = {0, 0, 4, 0, 2, 0, 1}, step_y[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
      for (std::uint32_t y = start_y[pass]; y < c.height; y += step_y[pass]) {
        std::vector<std::uint8_t> pixels;
        for (std::uint32_t x = start_x[pass]; x < c.width; x += step_x[pass]) {
          pixels.insert(pixels.end(), row(y) + x * 4, row(y) + x * 4 + 4);
        }
        if (!pixels.empty()) {
          interlaced->put(y, start_x[pass], step_x[pass], pixels.data(), static_cast<std::uint32_t>(pixels.size() / 4));
        }
      }
    }
    for (auto* reducer : {&*in_order, &*bottom_up, &*interlaced}) {
      auto result = reducer->finish();
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ((PictureSize{result->width, result->height}), reduced_size({c.width, c.height}, c.factor));
      EXPECT_EQ(result->pixels, expected);
    }
  }
}

// Pixels that never come (a GIF's image smaller than its screen, RLE runs that skip)
// are transparent; rows or pixels beyond the picture are left out.
TEST(RowReducer, PixelsThatNeverComeAreTransparent) {
  auto reducer = RowReducer::make({4, 4}, 2);
  ASSERT_TRUE(reducer.has_value());
  const std::uint8_t red[4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  reducer->put(0, 0, 1, red, 4);  // half of the top blocks
  reducer->put(2, 2, 1, red, 4);  // two pixels of the bottom-right block; two beyond the edge
  reducer->put(9, 0, 1, red, 4);  // a row beyond the picture
  auto result = reducer->finish();
  ASSERT_TRUE(result.has_value());
  const std::vector<std::uint8_t> expected = {255, 0, 0, 128, 255, 0, 0, 128, 0, 0, 0, 0, 255, 0, 0, 128};
  EXPECT_EQ(result->pixels, expected);
}

}  // namespace
}  // namespace fotarium::platform::imaging
