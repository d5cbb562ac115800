// Thumbnails: the frame time of videos, pictures fitted to the size, every video kind
// through the video path, and the desktop's thumbnail cache as the fallback.
#include "media/thumbnail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "media/picture_decoding.h"
#include "media/runtime.h"
#include "media/tests/video_fixtures.h"
#include "media/video_frame.h"
#include "platform/imaging/pixel_budget.h"
#include "platform/imaging/tests/address_space.h"
#include "platform/imaging/tests/large_picture_fixtures.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

class ThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override { guard_.emplace(*media_runtime_start()); }
  std::optional<MediaRuntimeGuard> guard_;
  core::TempFolder folder_;
};

TEST_F(ThumbnailTest, VideoFrameAtAQuarterOfTheLengthUpToOneSecond) {
  // A counter clip: each frame's picture differs, so the frame taken shows its time. Every
  // frame is a key frame, so no decoding budget (which a busy machine may spend) is needed.
  const std::string counter = "-f lavfi -i testsrc=size=160x120:rate=20:duration=";
  ASSERT_TRUE(make_with_ffmpeg(counter + "3 -c:v libx264 -g 1 -pix_fmt yuv420p", folder_ / "short.MOV"));
  ASSERT_TRUE(make_with_ffmpeg(counter + "8 -c:v libx264 -g 1 -pix_fmt yuv420p", folder_ / "long.flv"));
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

// Whether a thumbnail shows the ramp of the large picture fixtures, within a few steps.
bool shows_the_ramp(const RgbaImage& image) {
  int largest = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
      // The thumbnail's pixel centre, as a position along the picture's sides of 1000.
      int red = platform::imaging::ramp_value((x + 0.5) / image.width * 1000 - 0.5, 1000);
      int green = platform::imaging::ramp_value((y + 0.5) / image.height * 1000 - 0.5, 1000);
      largest = std::max({largest, std::abs(p[0] - red), std::abs(p[1] - green), std::abs(p[2] - 128), 255 - p[3]});
    }
  }
  return largest <= 4;
}

// Thumbnails of pictures that inflate to a gigabyte or more from a few megabytes hold
// memory of the order of the thumbnail: the rows are shrunk as they are decoded. Each is
// made in a process whose memory grows by less than 300 MB (decoding the picture whole
// took 1 GB for the 16000 × 16000 PNG).
TEST_F(ThumbnailTest, HugePicturesOfRowCodecsNeedMemoryOfTheThumbnailOnly) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::uint32_t thumbnail_width, thumbnail_height;
  };
  const Case cases[] = {
      {"huge.png", 16000, 16000, 256, 256},
      {"interlaced.png", 9000, 9000, 256, 256},
      {"wide.tif", 16000, 8000, 256, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = folder_ / c.name;
    std::string name(c.name);
    bool written = name == "huge.png"         ? platform::imaging::write_ramp_png(path, c.width, c.height)
                   : name == "interlaced.png" ? platform::imaging::write_ramp_png(path, c.width, c.height, true)
                                              : platform::imaging::write_ramp_tiff(path, c.width, c.height);
    ASSERT_TRUE(written);
    EXPECT_LT(std::filesystem::file_size(path), 8u << 20);
    EXPECT_TRUE(platform::imaging::runs_within_address_space(300, [&] {
      auto thumbnail = make_thumbnail(path, 256);
      return thumbnail && thumbnail->width == c.thumbnail_width && thumbnail->height == c.thumbnail_height &&
             shows_the_ramp(*thumbnail);
    }));
  }
}

// Eight thumbnail threads on 16000 × 16000 PNGs (a gigabyte each, decoded whole) hold
// the process's one picture budget together: what they held at once, counted by the
// budget itself, is of the order of eight thumbnails, and the process grows by far less
// than one picture.
TEST_F(ThumbnailTest, EightThreadsOnHugePngsShareTheOneBudget) {
  constexpr int threads = 8;
  std::vector<std::filesystem::path> pictures;
  ASSERT_TRUE(platform::imaging::write_ramp_png(folder_ / "huge-0.png", 16000, 16000));
  pictures.push_back(folder_ / "huge-0.png");
  // Each thread its own file, as thumbnail threads have.
  for (int i = 1; i < threads; ++i) {
    pictures.push_back(folder_ / ("huge-" + std::to_string(i) + ".png"));
    std::filesystem::copy_file(pictures[0], pictures.back());
  }
  platform::imaging::PixelBudget& budget = platform::imaging::process_pixel_budget();
  EXPECT_TRUE(platform::imaging::runs_within_address_space(400, [&] {
    budget.restart_peak();
    std::atomic<int> made{0};
    std::vector<std::thread> workers;
    for (const auto& picture : pictures) {
      workers.emplace_back([&, picture] {
        auto thread_guard = media_runtime_start();
        auto thumbnail = make_thumbnail(picture, 256);
        if (thumbnail && thumbnail->width == 256 && thumbnail->height == 256 && shows_the_ramp(*thumbnail)) ++made;
      });
    }
    for (auto& worker : workers) worker.join();
    // One thumbnail of this picture holds about a million pixels' worth (the rows shrunk
    // as they come, their resizing and the result); decoded whole it would take 256
    // million, and the budget would let only one run at a time.
    const std::uint64_t peak = budget.peak();
    std::fprintf(stderr, "thumbnails: %d of %d, budget peak: %llu pixels of %llu\n", made.load(), threads,
                 static_cast<unsigned long long>(peak), static_cast<unsigned long long>(budget.capacity()));
    return made == threads && peak > 0 && peak <= std::uint64_t{threads} << 21 && budget.in_use() == 0;
  }));
}

// A panorama JPEG of more pixels than the budget (268.8 megapixels) gets its thumbnail
// from its 1/8 decoding (4.2 megapixels), within the same memory; decoding it whole is
// still refused for its size.
TEST_F(ThumbnailTest, PanoramaBeyondThePixelBudgetGetsAThumbnailFromItsReducedDecoding) {
  auto path = folder_ / "panorama.jpg";
  ASSERT_TRUE(platform::imaging::write_ramp_jpeg(path, 24000, 11200));
  EXPECT_TRUE(platform::imaging::runs_within_address_space(300, [&] {
    auto thumbnail = make_thumbnail(path, 256);
    return thumbnail && thumbnail->width == 256 && thumbnail->height == 119 && shows_the_ramp(*thumbnail);
  }));
  EXPECT_EQ(decode_picture_file(path, DecodeSize::full()).error(), "This picture couldn’t be decoded (0x8007004b).");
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
