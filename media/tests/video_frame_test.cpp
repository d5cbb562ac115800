// Single frames of videos against ffmpeg's own frame at the same time, sizes, turns,
// clamped times and bottom-up frame buffers.
#include "media/video_frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "media/runtime.h"
#include "media/tests/video_fixtures.h"
#include "media/thumbnail.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

// ffmpeg's frame at `seconds` as RGBA bytes of the size given (upright, as ffmpeg turns).
std::string ffmpeg_frame(const std::filesystem::path& path, double seconds) {
  auto result = core::run_command("ffmpeg -nostdin -v error -ss " + std::to_string(seconds) + " -i " + shell_quoted(path) +
                                  " -frames:v 1 -f rawvideo -pix_fmt rgba -");
  EXPECT_EQ(result.status, 0);
  return result.output;
}

double mean_difference(const RgbaImage& image, const std::string& reference) {
  if (reference.size() != image.pixels.size()) return 1e9;
  double total = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    total += std::abs(static_cast<int>(image.pixels[i]) - static_cast<int>(static_cast<unsigned char>(reference[i])));
  }
  return total / static_cast<double>(reference.size());
}

class VideoFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new core::TempFolder();
    make_with_ffmpeg("-f lavfi -i testsrc=size=128x96:rate=25:duration=3 -c:v libx264 -g 25 -pix_fmt yuv420p",
                     *folder_ / "clip.mp4");
    make_turned_with_ffmpeg("-f lavfi -i testsrc=size=96x64:rate=30:duration=1 -c:v libx264 -pix_fmt yuv420p", 90,
                            *folder_ / "phone.mp4");
    make_with_ffmpeg("-f lavfi -i sine=duration=1 -c:a aac", *folder_ / "sound.m4a");
  }
  static void TearDownTestSuite() { delete folder_; }
  void SetUp() override { guard_.emplace(*media_runtime_start()); }

  std::optional<MediaRuntimeGuard> guard_;
  static inline core::TempFolder* folder_ = nullptr;
};

// The tests that compare exact frames give the decoder all the time it needs: on a busy
// machine the usual budget may run out before the asked frame.
constexpr std::chrono::milliseconds kUnhurried = std::chrono::hours(1);

TEST_F(VideoFrameTest, MatchesFfmpegsFrameAtTheSameTime) {
  for (double seconds : {0.0, 1.32, 2.2}) {
    auto frame = read_video_frame(*folder_ / "clip.mp4", seconds, 128, kUnhurried);
    ASSERT_TRUE(frame) << frame.error();
    EXPECT_EQ(frame->width, 128u);
    EXPECT_EQ(frame->height, 96u);
    EXPECT_LT(mean_difference(*frame, ffmpeg_frame(*folder_ / "clip.mp4", seconds)), 3.0) << seconds;
  }
}

// With the budget spent, the first frame decoded after the seek is taken: the key frame
// (one a second in this clip) before the asked time.
TEST_F(VideoFrameTest, ASpentBudgetTakesTheKeyFrameBeforeTheTime) {
  auto frame = read_video_frame(*folder_ / "clip.mp4", 1.32, 128, std::chrono::milliseconds(0));
  ASSERT_TRUE(frame) << frame.error();
  const double from_key = mean_difference(*frame, ffmpeg_frame(*folder_ / "clip.mp4", 1.0));
  EXPECT_LT(from_key, 3.0);
  // The test pattern changes little between frames: the asked one is only further away.
  EXPECT_LT(from_key * 2, mean_difference(*frame, ffmpeg_frame(*folder_ / "clip.mp4", 1.32)));
}

TEST_F(VideoFrameTest, TurnsPhoneClipsUpright) {
  auto frame = read_video_frame(*folder_ / "phone.mp4", 0.5, 1000, kUnhurried);
  ASSERT_TRUE(frame) << frame.error();
  EXPECT_EQ(frame->width, 64u);
  EXPECT_EQ(frame->height, 96u);
  EXPECT_LT(mean_difference(*frame, ffmpeg_frame(*folder_ / "phone.mp4", 0.5)), 3.0);
  auto small = read_video_frame(*folder_ / "phone.mp4", 0.5, 48, kUnhurried);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 32u);
  EXPECT_EQ(small->height, 48u);
}

TEST_F(VideoFrameTest, SizesAndTimesOutsideTheVideo) {
  auto tiny = read_video_frame(*folder_ / "clip.mp4", 0, 0);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->width, 2u);
  EXPECT_EQ(tiny->height, 2u);
  auto scaled = read_video_frame(*folder_ / "clip.mp4", 1, 64);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width, 64u);
  EXPECT_EQ(scaled->height, 48u);
  // Past the end: the last frame; before the start: the first.
  auto late = read_video_frame(*folder_ / "clip.mp4", 99, 128, kUnhurried);
  ASSERT_TRUE(late);
  EXPECT_LT(mean_difference(*late, ffmpeg_frame(*folder_ / "clip.mp4", 2.96)), 3.0);
  auto early = read_video_frame(*folder_ / "clip.mp4", -5, 128);
  ASSERT_TRUE(early);
  EXPECT_LT(mean_difference(*early, ffmpeg_frame(*folder_ / "clip.mp4", 0)), 3.0);

  EXPECT_EQ(read_video_frame(*folder_ / "sound.m4a", 0, 64).error(), "This file has no video in it.");
  EXPECT_EQ(read_video_frame(*folder_ / "none.mp4", 0, 64).error(), "This file can’t be found.");
}

// Clips cut from the middle of a group of pictures: before their first key frame (2.5 s)
// no picture decodes, and a seek there fails in FFmpeg.
TEST_F(VideoFrameTest, AFrameBeforeTheFirstKeyFrameIsTheFirstPictureThatDecodes) {
  for (const char* name : {"late.mkv", "late.mp4"}) {
    SCOPED_TRACE(name);
    std::filesystem::path path = make_clip_cut_mid_group(folder_->path(), name, "128x96");
    // ffmpeg's first picture of the file is the key frame's.
    std::string first = core::run_command("ffmpeg -nostdin -v quiet -i " + shell_quoted(path) +
                                          " -frames:v 1 -f rawvideo -pix_fmt rgba -").output;
    for (double seconds : {1.0, 2.0}) {
      auto frame = read_video_frame(path, seconds, 128, kUnhurried);
      ASSERT_TRUE(frame) << seconds << ": " << frame.error();
      EXPECT_LT(mean_difference(*frame, first), 3.0) << seconds;
    }
    // From the key frame on, the picture is the one at the time asked.
    auto later = read_video_frame(path, 4.0, 128, kUnhurried);
    ASSERT_TRUE(later) << later.error();
    EXPECT_LT(mean_difference(*later, ffmpeg_frame(path, 4.0)), 3.0);
  }
}

// Under AddressSanitizer these catch any buffer handed to FFmpeg without the room its
// scaler and decoders write past a row's end.
TEST_F(VideoFrameTest, TheSmallestSizesAsFfmpegShowsThemAndTheirThumbnails) {
  for (const TinyClip& clip : tiny_clips()) {
    SCOPED_TRACE(clip.name);
    std::filesystem::path path = make_tiny_clip(clip, folder_->path());
    auto frame = read_video_frame(path, 0.2, 256, kUnhurried);
    ASSERT_TRUE(frame) << frame.error();
    EXPECT_EQ(frame->width, clip.width);
    EXPECT_EQ(frame->height, clip.height);
    // Odd sides are decoded at the even size below and scaled back: only even ones are
    // ffmpeg's pictures as they are.
    if (clip.width % 2 == 0 && clip.height % 2 == 0) {
      EXPECT_LT(mean_difference(*frame, ffmpeg_frame(path, 0.2)), 3.0);
    }
    auto thumbnail = make_thumbnail(path, 16);
    ASSERT_TRUE(thumbnail) << thumbnail.error();
    EXPECT_EQ(std::max(thumbnail->width, thumbnail->height), std::min<std::uint32_t>(std::max(clip.width, clip.height), 16));
  }
}

// FFmpeg's scaler and decoders are out of every sanitizer's sight: a write of theirs past
// the end of one of our buffers shows only when the block is released, if at all. glibc's
// checked allocator checks every block then, so the tests of the smallest sizes that
// scale pictures run again in a process of this program that uses it.
TEST(CheckedAllocator, TinyClipsLeaveEveryBlockWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator takes the place of glibc's in this build, and "
                  "libc_malloc_debug preloaded ahead of its runtime would stop the process at its start";
#elif defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer's allocator takes the place of glibc's in this build";
#else
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  auto run = core::run_command("LD_PRELOAD=libc_malloc_debug.so.0 MALLOC_CHECK_=3 " + shell_quoted(self) +
                               " --gtest_filter='VideoFrameTest.TheSmallest*:VideoDecoderTest.TheSmallest*' 2>&1");
  EXPECT_EQ(run.status, 0) << run.output.substr(run.output.size() - std::min<std::size_t>(run.output.size(), 4000));
#endif
}

TEST(FrameToRgba, BottomUpRowsGiveTheSameUprightPicture) {
  const std::uint32_t width = 3, height = 2;
  std::vector<std::uint8_t> top_down = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
  std::vector<std::uint8_t> bottom_up(top_down.begin() + 12, top_down.end());
  bottom_up.insert(bottom_up.end(), top_down.begin(), top_down.begin() + 12);
  platform::av::Sample down, up;
  down.add_buffer(std::make_shared<platform::av::MediaBuffer>(top_down));
  up.add_buffer(std::make_shared<platform::av::MediaBuffer>(bottom_up));
  auto a = frame_to_rgba(down, width, height, 12);
  auto b = frame_to_rgba(up, width, height, -12);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(std::vector<std::uint8_t>(a->pixels.begin(), a->pixels.begin() + 4), (std::vector<std::uint8_t>{3, 2, 1, 255}));
  EXPECT_EQ(frame_to_rgba(platform::av::Sample{}, 1, 1, 4).error(), "The frame couldn’t be read (0xc00d36b2)");
}

TEST(RotateByAngle, QuarterTurns) {
  RgbaImage image = rgba_image_filled(2, 1, 0xff0000ff);
  image.pixels[4] = 0;  // second pixel black
  RgbaImage turned = rotate_by_angle(image, 90);
  EXPECT_EQ(turned.width, 1u);
  EXPECT_EQ(turned.height, 2u);
  EXPECT_EQ(turned.pixels[0], 255);  // the left pixel is now on top
  EXPECT_EQ(rotate_by_angle(image, 45), image);
  EXPECT_EQ(rotate_by_angle(image, 180).pixels[0], 0);
}

}  // namespace
}  // namespace fotarium::media
