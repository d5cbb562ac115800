#include "media/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <limits>
#include <vector>

#include "media/tests/encoded_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
namespace fs = std::filesystem;
namespace fx = fixtures;

// The sound of a file decoded by ffmpeg as 48 kHz stereo 16-bit samples.
std::vector<std::int16_t> decoded_sound(const fs::path& path) {
  auto output = core::command_output("ffmpeg -nostdin -v error -i " + fx::shell_quoted(path) +
                                     " -vn -f s16le -ac 2 -ar 48000 -");
  std::vector<std::int16_t> samples;
  if (!output) {
    ADD_FAILURE() << "ffmpeg could not decode the sound of " << path;
    return samples;
  }
  samples.resize(output->size() / 2);
  std::memcpy(samples.data(), output->data(), samples.size() * 2);
  return samples;
}

TEST(TestClip, ALengthIsNeededAndNothingIsTouchedWithout) {
  TempFolder folder;
  for (double length : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    auto result = render_clip_file(folder / "clip.mp4", length, 64, 64, 30, false, false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "A test clip needs a length.");
  }
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(TestClip, BitRatesAndFirstPixelsFollowTheirRules) {
  EXPECT_EQ(clip_bitrate(640, 360, 30), 829440u);
  EXPECT_EQ(clip_bitrate(16, 16, 1), 500000u);
  EXPECT_EQ(clip_bitrate(3840, 2160, 60), 40000000u);
  std::vector<std::uint8_t> rgba(640 * 360 * 4);
  paint_clip_rows(rgba, 640, 360, 30, 0, 0, 1);
  // The bar covers columns 0 to 15 of the first frame.
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<std::uint8_t>{242, 242, 242, 255}));
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 15 * 4, rgba.begin() + 16 * 4),
            (std::vector<std::uint8_t>{242, 242, 242, 255}));
  EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin() + 16 * 4, rgba.begin() + 17 * 4),
            (std::vector<std::uint8_t>{25, 30, 81, 255}));
}

TEST(TestClip, SizesAreEvenAndAtLeastSixteenAndShortClipsHaveOneFrame) {
  TempFolder folder;
  struct Case {
    std::uint32_t width, height;
    double length;
    int width_out, height_out, frames;
  };
  for (Case c : {Case{10, 9, 0.01, 16, 16, 1}, Case{641, 101, 0.2, 640, 100, 6}}) {
    fs::path path = folder / "clip.mp4";
    auto result = render_clip_file(path, c.length, c.width, c.height, 30, false, false);
    ASSERT_TRUE(result.has_value()) << result.error();
    core::Json probe = fx::probe_file(path);
    const core::Json* video = fx::probed_stream(probe, "video");
    EXPECT_EQ(fx::text_of(video, "width"), std::to_string(c.width_out));
    EXPECT_EQ(fx::text_of(video, "height"), std::to_string(c.height_out));
    EXPECT_EQ(fx::text_of(video, "nb_read_frames"), std::to_string(c.frames));
  }
}

TEST(TestClip, AClipWithItsToneReadsBackWithFramesKeyFramesAndA440HzTone) {
  TempFolder folder;
  fs::path path = folder / "clip.mp4";
  auto result = render_clip_file(path, 2.5, 320, 180, 30, true, false);
  ASSERT_TRUE(result.has_value()) << result.error();
  fx::expect_our_video(path, false, "30/1", 75, 30);
  std::vector<std::int16_t> sound = decoded_sound(path);
  // 2.5 s of sample pairs; the encoder's last block may add a little silence.
  EXPECT_NEAR(static_cast<double>(sound.size() / 2), 120000.0, 1024.0);
  // Level and pitch of the tone over its middle second: amplitude 6000, 440 Hz.
  double sum = 0;
  int crossings = 0;
  int unequal = 0;
  for (std::size_t i = 48000; i < 96000; ++i) {
    double left = sound[2 * i];
    sum += left * left;
    if ((sound[2 * i - 2] < 0) != (sound[2 * i] < 0)) ++crossings;
    if (std::abs(sound[2 * i] - sound[2 * i + 1]) > 64) ++unequal;
  }
  EXPECT_EQ(unequal, 0) << "both channels carry the tone";
  EXPECT_NEAR(std::sqrt(sum / 48000), 6000 / std::sqrt(2.0), 150);
  EXPECT_NEAR(crossings, 880, 4);
}

TEST(TestClip, HevcClipsAreHevcMain) {
  TempFolder folder;
  fs::path path = folder / "clip.mp4";
  auto result = render_clip_file(path, 1, 64, 64, 25, false, true, 300000);
  ASSERT_TRUE(result.has_value()) << result.error();
  fx::expect_our_video(path, true, "25/1", 25, 25);
}

}  // namespace
}  // namespace fotarium::media
