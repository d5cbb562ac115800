#include "media/image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;

// Pillow's BICUBIC filter is the same Catmull-Rom kernel (a = -0.5) with the same
// widening when shrinking, but it drops samples beyond an edge where ours repeats the edge
// sample. The script therefore pads the picture with repeated edge pixels and resizes
// only the original area (Pillow then reads the padding as the samples beyond the edge).
// "bytes" resizes the 8-bit RGBA picture itself; "float" resizes the premultiplied
// channels as 32-bit float planes and divides by alpha afterwards, so that the judge of
// transparent pictures is not blurred by 8-bit premultiplied storage.
constexpr const char* kPillowResize = R"PY(
import sys, math
from array import array
from PIL import Image

def pad(pixels, width, height, margin):
    rows = [pixels[y * width:(y + 1) * width] for y in range(height)]
    rows = [[r[0]] * margin + r + [r[-1]] * margin for r in rows]
    return [rows[0]] * margin + rows + [rows[-1]] * margin

def rounded_byte(v):
    return min(255, max(0, int(math.copysign(math.floor(abs(v) + 0.5), v))))

mode, source, W, H, target, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], int(sys.argv[6]), int(sys.argv[7])
data = open(source, 'rb').read()
margin = math.ceil(2 * max(W / w, H / h, 1)) + 2
size = (W + 2 * margin, H + 2 * margin)
box = (margin, margin, margin + W, margin + H)
padded = [p for row in pad([tuple(data[i:i + 4]) for i in range(0, len(data), 4)], W, H, margin) for p in row]
if mode == 'bytes':
    picture = Image.frombytes('RGBA', size, bytes(v for p in padded for v in p))
    open(target, 'wb').write(picture.resize((w, h), Image.BICUBIC, box=box).tobytes())
    sys.exit(0)
planes = []
for c in range(4):
    plane = array('f', (p[c] * p[3] / 255.0 if c < 3 else float(p[3]) for p in padded))
    resized = Image.frombytes('F', size, plane.tobytes()).resize((w, h), Image.BICUBIC, box=box)
    planes.append(array('f', resized.tobytes()))
out = bytearray()
for i in range(w * h):
    a = min(255.0, max(0.0, planes[3][i]))
    m = 255.0 / a if a > 0 else 0.0
    out += bytes([rounded_byte(planes[0][i] * m), rounded_byte(planes[1][i] * m), rounded_byte(planes[2][i] * m), rounded_byte(a)])
open(target, 'wb').write(out)
)PY";

std::string pillow_resize(const TempFolder& folder, const RgbaImage& source, std::uint32_t width,
                          std::uint32_t height, bool premultiplied) {
  core::write_bytes(folder / "resize.py", kPillowResize);
  core::write_bytes(folder / "source.rgba", std::string(source.pixels.begin(), source.pixels.end()));
  const std::string command = "/usr/bin/python3 '" + (folder / "resize.py").string() + "' " +
                              (premultiplied ? "float" : "bytes") + " '" + (folder / "source.rgba").string() + "' " +
                              std::to_string(source.width) + " " + std::to_string(source.height) + " '" +
                              (folder / "pillow.rgba").string() + "' " + std::to_string(width) + " " +
                              std::to_string(height) + " 2>&1";
  const core::CommandResult run = core::run_command(command);
  if (run.status != 0) {
    ADD_FAILURE() << "Pillow for /usr/bin/python3 is needed to judge resizing (Debian package python3-pil): "
                  << run.output;
    return {};
  }
  return core::read_bytes(folder / "pillow.rgba");
}

// Noise in colour; for transparent pictures also a fully transparent block, an opaque
// block and noise in alpha elsewhere. Opaque noise keeps to 40 … 215 so that the filter's
// overshoot never reaches the clamping that Pillow's 8-bit middle step would add.
RgbaImage test_picture(std::uint32_t width, std::uint32_t height, bool transparent, unsigned seed) {
  std::mt19937 random(seed);
  RgbaImage image = rgba_image_filled(width, height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixels.data() + (std::size_t{y} * width + x) * 4;
      for (int c = 0; c < 3; ++c) p[c] = transparent ? random() % 256 : 40 + random() % 176;
      p[3] = 255;
      if (!transparent) continue;
      if (x < width / 3 && y < height / 2) {
        p[3] = 0;
      } else if (x < 2 * width / 3) {
        p[3] = random() % 256;
      }
    }
  }
  return image;
}

TEST(ResizeImage, MatchesPillowsCatmullRomWithinTwo) {
  struct Case {
    std::uint32_t from_width, from_height, to_width, to_height;
    bool transparent;
  };
  const Case cases[] = {
      {37, 23, 101, 59, false},  // up, odd sizes
      {97, 61, 31, 17, false},   // down, odd factors
      {120, 80, 30, 20, false},  // down by exactly 4
      {50, 41, 73, 13, false},   // wider and much lower
      {1, 9, 5, 4, false},       // a single column
      {37, 23, 101, 59, true},
      {97, 61, 31, 17, true},
      {64, 33, 17, 70, true},    // narrower and taller
  };
  TempFolder folder;
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from_width << "x" << c.from_height << " to " << c.to_width << "x"
                                    << c.to_height << (c.transparent ? " transparent" : " opaque"));
    const RgbaImage source = test_picture(c.from_width, c.from_height, c.transparent, seed++);
    const RgbaImage ours = resize_image(source, c.to_width, c.to_height);
    ASSERT_EQ(ours.width, c.to_width);
    ASSERT_EQ(ours.height, c.to_height);
    const std::string pillow = pillow_resize(folder, source, c.to_width, c.to_height, c.transparent);
    ASSERT_EQ(pillow.size(), ours.pixels.size());
    int worst = 0;
    std::size_t worst_at = 0;
    for (std::size_t i = 0; i < pillow.size(); ++i) {
      // A pixel that ends fully transparent has no colour to compare.
      const std::size_t alpha_at = i / 4 * 4 + 3;
      if (i % 4 != 3 && (ours.pixels[alpha_at] == 0 || pillow[alpha_at] == 0)) continue;
      const int difference = std::abs(int{ours.pixels[i]} - int{static_cast<std::uint8_t>(pillow[i])});
      if (difference > worst) {
        worst = difference;
        worst_at = i;
      }
    }
    const std::size_t at = worst_at / 4 * 4;
    EXPECT_LE(worst, 2) << "at pixel " << worst_at / 4 << ": ours "
                        << testing::PrintToString(std::vector<int>(ours.pixels.begin() + at, ours.pixels.begin() + at + 4))
                        << " pillow "
                        << testing::PrintToString(std::vector<int>(pillow.begin() + at, pillow.begin() + at + 4));
  }
}

TEST(ResizeImage, SizesAndSourcesWithoutPixels) {
  const RgbaImage blue = rgba_image_filled(3, 2, 0xffff0000);
  const RgbaImage to_nothing = resize_image(blue, 0, 0);
  EXPECT_EQ(to_nothing, rgba_image_filled(1, 1, 0xffff0000));

  RgbaImage no_width = blue;
  no_width.width = 0;
  EXPECT_EQ(resize_image(no_width, 4, 5), rgba_image_filled(4, 5, 0));

  RgbaImage short_buffer = blue;
  short_buffer.pixels.pop_back();
  EXPECT_EQ(resize_image(short_buffer, 4, 5), rgba_image_filled(4, 5, 0));

  // A longer buffer is accepted, and the same size gives all of its bytes back.
  RgbaImage long_buffer = test_picture(5, 4, true, 7);
  long_buffer.pixels.push_back(9);
  EXPECT_EQ(resize_image(long_buffer, 5, 4), long_buffer);
  EXPECT_EQ(resize_image(long_buffer, 10, 8).pixels.size(), 10u * 8 * 4);
}

TEST(ResizeImage, TransparentPixelsLendNoColour) {
  RgbaImage image;
  image.width = 2;
  image.height = 1;
  image.pixels = {255, 0, 0, 255, 0, 255, 0, 0};  // opaque red, then fully transparent green
  const RgbaImage wider = resize_image(image, 4, 1);
  for (std::uint32_t x = 0; x < 4; ++x) {
    const std::uint8_t* p = wider.pixels.data() + x * 4;
    if (p[3] > 0) {
      EXPECT_THAT(std::vector<int>(p, p + 3), testing::ElementsAre(255, 0, 0)) << "x " << x;
    }
  }
  EXPECT_EQ(wider.pixels[3], 255);
}

TEST(ResizeImage, RingingIsClampedAndOpaqueStaysOpaque) {
  // A hard black-to-white step: the kernel overshoots on both sides, and the clamped
  // result must still rise monotonically from 0 to 255 (no wrap-around), with alpha 255.
  RgbaImage step = rgba_image_filled(8, 3, 0xff000000);
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 4; x < 8; ++x) std::fill_n(step.pixels.begin() + (y * 8 + x) * 4, 3, 255);
  }
  const RgbaImage wider = resize_image(step, 29, 7);
  for (std::uint32_t y = 0; y < 7; ++y) {
    int previous = 0;
    for (std::uint32_t x = 0; x < 29; ++x) {
      const std::uint8_t* p = wider.pixels.data() + (y * 29 + x) * 4;
      EXPECT_GE(p[0], previous) << "x " << x << " y " << y;
      previous = p[0];
      EXPECT_EQ(p[3], 255);
    }
    EXPECT_EQ(wider.pixels[(y * 29) * 4], 0);
    EXPECT_EQ(wider.pixels[(y * 29 + 28) * 4], 255);
  }
}

TEST(ResizeWeights, ShrinkingByFourTakesSixteenSamplesAroundEachPosition) {
  const std::vector<ResampleTaps> taps = resize_weights(4000, 1000);
  ASSERT_EQ(taps.size(), 1000u);
  for (std::uint32_t i = 2; i < 998; ++i) {
    ASSERT_EQ(taps[i].start, 4 * i - 6) << i;
    ASSERT_EQ(taps[i].weights.size(), 16u) << i;
  }
  // Near an edge the samples beyond it are folded into the edge sample.
  EXPECT_EQ(taps[0].start, 0u);
  EXPECT_EQ(taps[0].weights.size(), 10u);
  EXPECT_EQ(taps[999].start, 3990u);
  EXPECT_EQ(taps[999].weights.size(), 10u);
  for (const ResampleTaps& t : {taps[0], taps[500], taps[999]}) {
    float sum = 0;
    for (float w : t.weights) sum += w;
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
  }
}

TEST(ResizeWeights, EnlargingWeighsTheNearestSamplesByTheKernel) {
  // Doubling: position 1 lies at 0.25 in the source, between samples 0 and 1.
  const std::vector<ResampleTaps> taps = resize_weights(4, 8);
  ASSERT_EQ(taps.size(), 8u);
  EXPECT_EQ(taps[1].start, 0u);
  ASSERT_EQ(taps[1].weights.size(), 3u);  // sample -1 folds into 0; then 1 and 2
  EXPECT_NEAR(taps[1].weights[0], -0.0703125f + 0.8671875f, 1e-6f);
  EXPECT_NEAR(taps[1].weights[1], 0.2265625f, 1e-6f);
  EXPECT_NEAR(taps[1].weights[2], -0.0234375f, 1e-6f);
  // The same length keeps every sample as it is.
  for (const ResampleTaps& t : resize_weights(5, 5)) {
    const auto nonzero = std::count_if(t.weights.begin(), t.weights.end(), [](float w) { return w != 0; });
    EXPECT_EQ(nonzero, 1);
  }
}

TEST(RgbaImageFilled, BytesInMemoryOrderRedFirst) {
  const RgbaImage image = rgba_image_filled(2, 1, 0x80ff0201);
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{1, 2, 255, 128, 1, 2, 255, 128}));
  EXPECT_TRUE(rgba_image_filled(0, 7, 0xffffffff).pixels.empty());
  EXPECT_EQ(rgba_image_filled(0, 7, 0xffffffff).height, 7u);
}

}  // namespace
}  // namespace fotarium::media
