// Thumbnails: the frame time of videos, pictures fitted to the size, every video kind
// through the video path, and the desktop's thumbnail cache as the fallback.
#include "media/thumbnail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/tests/scoped_env.h"
#include "core/tests/temp_folder.h"
#include "media/runtime.h"
#include "media/tests/video_fixtures.h"
#include "media/video_frame.h"

namespace fotarium::media {
namespace {

class ThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override { guard_.emplace(*media_runtime_start()); }
  std::optional<MediaRuntimeGuard> guard_;
  core::TempFolder folder_;
};

TEST_F(ThumbnailTest, VideoFrameAtAQuarterOfTheLengthUpToOneSecond) {
  // A counter clip: each frame's picture differs, so the frame taken shows its time.
  const std::string counter = "-f lavfi -i testsrc=size=160x120:rate=20:duration=";
  ASSERT_TRUE(make_with_ffmpeg(counter + "3 -c:v libx264 -pix_fmt yuv420p", folder_ / "short.MOV"));
  ASSERT_TRUE(make_with_ffmpeg(counter + "8 -c:v libx264 -pix_fmt yuv420p", folder_ / "long.flv"));
  for (auto [name, at] : {std::pair{"short.MOV", 0.75}, std::pair{"long.flv", 1.0}}) {
    SCOPED_TRACE(name);
    auto thumbnail = make_thumbnail(folder_ / name, 64);
    ASSERT_TRUE(thumbnail) << thumbnail.error();
    EXPECT_EQ(thumbnail->width, 64u);
    EXPECT_EQ(thumbnail->height, 48u);
    auto expected = read_video_frame(folder_ / name, at, 64);
    ASSERT_TRUE(expected);
    EXPECT_EQ(*thumbnail, *expected);
  }
}

TEST_F(ThumbnailTest, PicturesAreFittedAndSmallSizesRaised) {
  ASSERT_EQ(core::run_command("/usr/bin/convert -size 300x200 gradient:red-blue " + shell_quoted(folder_ / "p.jpg")).status, 0);
  auto thumbnail = make_thumbnail(folder_ / "p.jpg", 100);
  ASSERT_TRUE(thumbnail) << thumbnail.error();
  EXPECT_EQ(thumbnail->width, 100u);
  EXPECT_EQ(thumbnail->height, 67u);
  for (std::uint32_t size : {0u, 10u}) {
    auto tiny = make_thumbnail(folder_ / "p.jpg", size);
    ASSERT_TRUE(tiny);
    EXPECT_LE(std::max(tiny->width, tiny->height), 16u);
  }
  EXPECT_EQ(make_thumbnail(folder_ / "gone.mp4", 64).error(), "This file can’t be found.");
}

TEST_F(ThumbnailTest, DesktopCacheIsTheFallbackWhenCurrent) {
  core::ScopedEnv env("XDG_CACHE_HOME", (folder_ / "cache").string());
  auto song = folder_ / "song é.m4a";
  ASSERT_TRUE(make_with_ffmpeg("-f lavfi -i sine=duration=0.2 -c:a aac", song));
  auto failed = make_thumbnail(song, 64);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "This file can’t be read as a picture.");
  EXPECT_EQ(shell_thumbnail(song, 64).error(), "No thumbnail is available for this file.");

  std::string uri = thumbnail_cache_uri(song);
  EXPECT_EQ(uri, "file://" + folder_.path().string() + "/song%20%C3%A9.m4a");
  auto md5 = core::command_output("printf '%s' " + shell_quoted(uri) + " | md5sum | cut -c1-32");
  ASSERT_TRUE(md5);
  std::filesystem::create_directories(folder_ / "cache/thumbnails/large");
  struct stat facts {};
  ASSERT_EQ(::stat(song.c_str(), &facts), 0);
  auto cached = folder_ / "cache/thumbnails/large" / (md5->substr(0, 32) + ".png");
  std::string escaped_uri;  // ImageMagick reads '%' as the start of an escape
  for (char c : uri) escaped_uri += c == '%' ? std::string("%%") : std::string(1, c);
  auto make_cached = [&](long mtime) {
    return core::run_command("/usr/bin/convert -size 256x128 xc:red -set Thumb::URI " + shell_quoted(escaped_uri) +
                             " -set Thumb::MTime " + std::to_string(mtime) + " " + shell_quoted(cached))
        .status;
  };
  ASSERT_EQ(make_cached(facts.st_mtim.tv_sec), 0);
  auto thumbnail = make_thumbnail(song, 64);
  ASSERT_TRUE(thumbnail) << thumbnail.error();
  EXPECT_EQ(thumbnail->width, 64u);
  EXPECT_EQ(thumbnail->height, 32u);
  EXPECT_EQ(thumbnail->pixels[0], 255);
  // A thumbnail made from an older state of the file is not used.
  ASSERT_EQ(make_cached(facts.st_mtim.tv_sec - 10), 0);
  EXPECT_EQ(make_thumbnail(song, 64).error(), "This file can’t be read as a picture.");
}

}  // namespace
}  // namespace fotarium::media
