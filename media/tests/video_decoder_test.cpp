// Frame-by-frame decoding against ffmpeg's NV12 frames, size boxes, seeking, the
// decoder choice and the BT.709 conversion to RGBA.
#include "media/video_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "media/runtime.h"
#include "media/tests/video_fixtures.h"
#include "platform/av/transforms.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

// The largest difference of a byte of the frame (luma, then chroma) from ffmpeg's NV12.
int largest_difference(const Nv12Frame& frame, std::string_view reference) {
  std::string ours(frame.luma.begin(), frame.luma.end());
  ours.append(frame.chroma.begin(), frame.chroma.end());
  if (ours.size() != reference.size()) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    largest = std::max(largest, std::abs(int(static_cast<unsigned char>(ours[i])) -
                                         int(static_cast<unsigned char>(reference[i]))));
  }
  return largest;
}

class VideoDecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new core::TempFolder();
    make_with_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=3 -c:v libx264 -g 25 -pix_fmt yuv420p",
                     *folder_ / "clip.mp4");
    make_with_ffmpeg("-f lavfi -i testsrc=size=320x180:rate=25:duration=0.2 -c:v libx264 -pix_fmt yuv420p",
                     *folder_ / "wide.mp4");
    make_with_ffmpeg("-f lavfi -i testsrc=size=63x47:rate=25:duration=0.2 -c:v ffv1", *folder_ / "odd.mkv");
    make_with_ffmpeg("-f lavfi -i sine=duration=0.5 -c:a aac", *folder_ / "sound.m4a");
  }
  static void TearDownTestSuite() { delete folder_; }
  void SetUp() override { guard_.emplace(*media_runtime_start()); }

  static std::pair<std::uint32_t, std::uint32_t> first_frame_size(const std::string& name, std::uint32_t w,
                                                                  std::uint32_t h) {
    auto decoder = open_video_decoder(*folder_ / name, w, h);
    EXPECT_TRUE(decoder) << decoder.error();
    if (!decoder) return {0, 0};
    auto frame = (*decoder)->next_frame();
    EXPECT_TRUE(frame && *frame);
    if (!frame || !*frame) return {0, 0};
    return {(*frame)->width, (*frame)->height};
  }

  std::optional<MediaRuntimeGuard> guard_;
  static inline core::TempFolder* folder_ = nullptr;
};

TEST_F(VideoDecoderTest, EveryFrameAsFfmpegDecodesIt) {
  auto reference = core::run_command("ffmpeg -nostdin -v error -i " + shell_quoted(*folder_ / "clip.mp4") +
                                     " -f rawvideo -pix_fmt nv12 -");
  ASSERT_EQ(reference.status, 0);
  auto decoder = open_video_decoder(*folder_ / "clip.mp4", kNoSizeLimit, kNoSizeLimit);
  ASSERT_TRUE(decoder) << decoder.error();
  EXPECT_EQ((*decoder)->facts().name, "FFmpeg");
  EXPECT_EQ((*decoder)->facts().width, 64u);
  EXPECT_DOUBLE_EQ((*decoder)->facts().frame_rate, 25.0);
  EXPECT_NEAR((*decoder)->facts().duration, 3.0, 0.05);
  const std::size_t frame_bytes = 64 * 48 * 3 / 2;
  std::size_t count = 0;
  while (true) {
    auto frame = (*decoder)->next_frame();
    ASSERT_TRUE(frame) << frame.error();
    if (!*frame) break;
    ASSERT_LT((count + 1) * frame_bytes, reference.output.size() + 1);
    std::string ours((*frame)->luma.begin(), (*frame)->luma.end());
    ours.append((*frame)->chroma.begin(), (*frame)->chroma.end());
    EXPECT_EQ(ours, reference.output.substr(count * frame_bytes, frame_bytes)) << "frame " << count;
    EXPECT_NEAR((*frame)->time, count * 0.04, 1e-6);
    ++count;
  }
  EXPECT_EQ(count, 75u);
  // After the end: nothing more, until a seek.
  auto after = (*decoder)->next_frame();
  ASSERT_TRUE(after);
  EXPECT_FALSE(*after);
  ASSERT_TRUE((*decoder)->seek(2.0));
  auto again = (*decoder)->next_frame();
  ASSERT_TRUE(again && *again);
  EXPECT_GE((*again)->time, 2.0 - 0.01);
  EXPECT_LT((*again)->time, 2.0 + 0.02);
}

TEST_F(VideoDecoderTest, TenBitHevcBecomesEightBitPictures) {
  auto path = folder_->path() / "deep.mp4";
  ASSERT_TRUE(make_with_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2 -c:v libx265 -x265-params "
                               "log-level=none -pix_fmt yuv420p10le",
                               path));
  auto reference = core::run_command("ffmpeg -nostdin -v error -i " + shell_quoted(path) +
                                     " -frames:v 1 -f rawvideo -pix_fmt nv12 -");
  ASSERT_EQ(reference.status, 0);
  auto decoder = open_video_decoder(path, kNoSizeLimit, kNoSizeLimit);
  ASSERT_TRUE(decoder) << decoder.error();
  auto frame = (*decoder)->next_frame();
  ASSERT_TRUE(frame && *frame);
  ASSERT_EQ((*frame)->luma.size() + (*frame)->chroma.size(), reference.output.size());
  double difference = 0;
  for (std::size_t i = 0; i < (*frame)->luma.size(); ++i) {
    difference += std::abs(int((*frame)->luma[i]) - int(static_cast<unsigned char>(reference.output[i])));
  }
  EXPECT_LT(difference / static_cast<double>((*frame)->luma.size()), 1.0);
}

// Full-range pictures (Motion JPEG, phones that flag their H.264 so) come out in the
// limited range of NV12, at their own size as well as scaled.
TEST_F(VideoDecoderTest, FullRangePicturesBecomeLimitedRange) {
  for (const char* encoding : {"-c:v mjpeg -pix_fmt yuvj420p", "-c:v libx264 -pix_fmt yuvj420p"}) {
    SCOPED_TRACE(encoding);
    std::filesystem::path path = *folder_ / "full.mov";
    ASSERT_TRUE(make_with_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=0.2 " + std::string(encoding), path));
    for (auto [w, h] : {std::pair{64u, 48u}, std::pair{32u, 24u}}) {
      auto reference = core::run_command("ffmpeg -nostdin -v quiet -i " + shell_quoted(path) + " -frames:v 1 -vf scale=" +
                                         std::to_string(w) + ":" + std::to_string(h) + " -f rawvideo -pix_fmt nv12 -");
      auto decoder = open_video_decoder(path, w, h);
      ASSERT_TRUE(decoder) << decoder.error();
      auto frame = (*decoder)->next_frame();
      ASSERT_TRUE(frame && *frame);
      ASSERT_EQ((*frame)->width, w);
      // Scaled pictures differ by the scalers' filters; the range is what is checked.
      EXPECT_LE(largest_difference(**frame, reference.output), w == 64 ? 2 : 40) << w;
      auto [low, high] = std::minmax_element((*frame)->luma.begin(), (*frame)->luma.end());
      EXPECT_GE(*low, 16) << w;
      EXPECT_LE(*high, 235) << w;
    }
  }
}

TEST_F(VideoDecoderTest, PicturesFitTheBoxAndAreEven) {
  EXPECT_EQ(first_frame_size("wide.mp4", 64, 18), (std::pair{32u, 18u}));
  EXPECT_EQ(first_frame_size("wide.mp4", 128, 128), (std::pair{128u, 72u}));
  EXPECT_EQ(first_frame_size("wide.mp4", kNoSizeLimit, kNoSizeLimit), (std::pair{320u, 180u}));
  EXPECT_EQ(first_frame_size("wide.mp4", 0, 0), (std::pair{2u, 2u}));
  EXPECT_EQ(first_frame_size("odd.mkv", kNoSizeLimit, kNoSizeLimit), (std::pair{62u, 46u}));
}

// A damaged packet costs its own picture, not the rest of the file.
TEST_F(VideoDecoderTest, DamagedFilesGiveEveryFrameFfmpegDecodes) {
  const std::string picture = "-f lavfi -i testsrc=size=64x48:rate=25:duration=4 -c:v libx264 -g 25 -pix_fmt yuv420p ";
  struct Case {
    std::string name;
    std::string options;
    std::function<void(const std::filesystem::path&)> damage;
  };
  const Case cases[] = {
      {"cut.mp4", "-movflags +faststart", [](const auto& path) { cut_file(path, 0.7); }},
      {"cut.mkv", "", [](const auto& path) { cut_file(path, 0.7); }},
      {"broken.mp4", "", [](const auto& path) { break_video_packet(path, 40); }},
      {"broken.mov", "", [](const auto& path) { break_video_packet(path, 60); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path path = *folder_ / c.name;
    ASSERT_TRUE(make_with_ffmpeg(picture + c.options, path));
    c.damage(path);
    const int expected = ffprobe_frame_count(path);
    ASSERT_GT(expected, 10);
    ASSERT_LT(expected, 100);
    auto decoder = open_video_decoder(path, kNoSizeLimit, kNoSizeLimit);
    ASSERT_TRUE(decoder) << decoder.error();
    int count = 0;
    double last = -1;
    while (true) {
      auto frame = (*decoder)->next_frame();
      ASSERT_TRUE(frame) << frame.error() << " after " << count << " frames";
      if (!*frame) break;
      EXPECT_GT((*frame)->time, last);
      last = (*frame)->time;
      ++count;
    }
    EXPECT_EQ(count, expected);
  }
}

// A seek before the first key frame fails in FFmpeg; the decoder starts over instead.
TEST_F(VideoDecoderTest, SeekingBeforeTheFirstKeyFrameGivesTheFirstPictureThatDecodes) {
  for (const char* name : {"late.mkv", "late.mp4"}) {
    SCOPED_TRACE(name);
    std::filesystem::path path = make_clip_cut_mid_group(folder_->path(), name, "64x48");
    auto decoder = open_video_decoder(path, kNoSizeLimit, kNoSizeLimit);
    ASSERT_TRUE(decoder) << decoder.error();
    auto first = (*decoder)->next_frame();
    ASSERT_TRUE(first && *first);
    const double key = (*first)->time;
    EXPECT_NEAR(key, 2.5, 0.1);
    for (double seconds : {1.0, 0.0, 3.0, 1.0}) {
      ASSERT_TRUE((*decoder)->seek(seconds)) << seconds;
      auto frame = (*decoder)->next_frame();
      ASSERT_TRUE(frame) << seconds << ": " << frame.error();
      ASSERT_TRUE(*frame) << seconds;
      EXPECT_NEAR((*frame)->time, std::max(seconds, key), 0.03) << seconds;
    }
  }
}

TEST_F(VideoDecoderTest, TheSmallestSizesGiveEveryFrame) {
  for (const TinyClip& clip : tiny_clips()) {
    SCOPED_TRACE(clip.name);
    std::filesystem::path path = make_tiny_clip(clip, folder_->path());
    auto decoder = open_video_decoder(path, kNoSizeLimit, kNoSizeLimit);
    ASSERT_TRUE(decoder) << decoder.error();
    const std::uint32_t width = std::max(clip.width & ~1u, 2u);
    const std::uint32_t height = std::max(clip.height & ~1u, 2u);
    const std::size_t frame_bytes = std::size_t{width} * height * 3 / 2;
    // Where no scaling is needed, the pictures are ffmpeg's own.
    std::string reference;
    if (width == clip.width && height == clip.height) {
      reference = core::run_command("ffmpeg -nostdin -v quiet -i " + shell_quoted(path) +
                                    " -f rawvideo -pix_fmt nv12 -").output;
    }
    std::size_t count = 0;
    while (true) {
      auto frame = (*decoder)->next_frame();
      ASSERT_TRUE(frame) << frame.error();
      if (!*frame) break;
      EXPECT_EQ((*frame)->width, width);
      EXPECT_EQ((*frame)->height, height);
      ASSERT_EQ((*frame)->luma.size() + (*frame)->chroma.size(), frame_bytes);
      if (reference.size() >= (count + 1) * frame_bytes) {
        EXPECT_LE(largest_difference(**frame, std::string_view(reference).substr(count * frame_bytes, frame_bytes)), 2)
            << "frame " << count;
      }
      ++count;
    }
    EXPECT_EQ(count, 5u);
  }
}

TEST_F(VideoDecoderTest, FilesWithoutVideo) {
  EXPECT_EQ(open_video_decoder(*folder_ / "sound.m4a", 64, 64).error(), "This file has no video in it.");
  EXPECT_EQ(open_video_decoder(*folder_ / "missing.mp4", 64, 64).error(), "The video couldn’t be opened (0x80070002)");
}

TEST_F(VideoDecoderTest, HardwareChoiceFallsBackToTheProcessor) {
  bool device = !platform::av::openable_hardware_devices({"cuda", "vaapi"}).empty();
  {
    core::ScopedEnv env("ZT_VDEC", "mf");
    EXPECT_FALSE(video_decoder_choice());
  }
  core::ScopedEnv env("ZT_VDEC", "MF");
  EXPECT_EQ(video_decoder_choice(), device);
  if (device) GTEST_SKIP() << "a hardware device opens here; only machines without one are checked";
  EXPECT_FALSE(gpu_warm_up());
  EXPECT_EQ(nvdec_last_use_ms(), 0u);
  EXPECT_EQ(open_nvdec_video_decoder(*folder_ / "clip.mp4", 64, 64).error(),
            "The hardware decoder isn’t available on this PC.");
  auto decoder = open_video_decoder(*folder_ / "clip.mp4", 64, 64);
  ASSERT_TRUE(decoder);
  EXPECT_EQ((*decoder)->facts().name, "FFmpeg");
}

// The program asks for the hardware at its start; FFmpeg's complaints about the devices
// it lacks must not reach the error output.
TEST(VideoDecoderChoice, AsksForTheHardwareWithoutAWordOnTheErrorOutput) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the first call is checked
  EXPECT_EXIT(
      {
        (void)video_decoder_choice();
        (void)gpu_warm_up();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

TEST(Nv12ToRgba, Bt709LimitedRangeReferenceValues) {
  struct Case {
    std::uint8_t y, u, v;
    std::array<std::uint8_t, 3> rgb;
  };
  // BT.709 limited range: Y 16..235 black to white; (63, 102, 240) is pure red, (173, 42,
  // 26) pure green and (32, 240, 118) pure blue, each within a step of rounding.
  const Case cases[] = {{16, 128, 128, {0, 0, 0}},     {235, 128, 128, {254, 254, 254}}, {255, 128, 128, {255, 255, 255}},
                        {63, 102, 240, {255, 0, 0}},    {173, 42, 26, {0, 255, 0}},       {32, 240, 118, {0, 0, 255}},
                        {126, 128, 128, {128, 128, 128}}};
  for (const Case& c : cases) {
    Nv12Frame frame;
    frame.width = 2;
    frame.height = 2;
    frame.luma.assign(4, c.y);
    frame.chroma = {c.u, c.v, c.u, c.v};
    auto rgba = nv12_to_rgba(frame);
    ASSERT_EQ(rgba.size(), 16u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgba[i], c.rgb[i], 1) << int(c.y) << " channel " << i;
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + 4), std::vector<std::uint8_t>(rgba.end() - 4, rgba.end()));
  }
}

}  // namespace
}  // namespace fotarium::media
