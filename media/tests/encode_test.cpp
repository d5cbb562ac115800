#include "media/encode.h"

#include <gtest/gtest.h>

#include <thread>

#include "media/picture_decoding.h"
#include "media/runtime.h"
#include "platform/imaging/tests/picture_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using platform::imaging::decode_with_convert;
using platform::imaging::largest_difference;
using platform::imaging::mean_difference;
using platform::imaging::shell_quoted;
using platform::imaging::test_pattern;

class WicSaveTest : public ::testing::Test {
 protected:
  std::expected<MediaRuntimeGuard, std::string> guard_ = media_runtime_start();
};

RgbaImage pattern(std::uint32_t width, std::uint32_t height, bool alpha) {
  auto pixels = test_pattern(width, height, alpha);
  return RgbaImage{std::move(pixels.rgba), width, height};
}

// What an outside tool says of a written file.
std::string identify(const std::filesystem::path& path, const std::string& format) {
  return core::command_output(fmt::format("{} -format '{}' {} 2>/dev/null", platform::imaging::identify_tool, format,
                                          shell_quoted(path)))
      .value_or("(identify failed)");
}

TEST_F(WicSaveTest, AnEmptyPictureTouchesNothing) {
  TempFolder folder;
  core::write_bytes(folder / "kept.png", "the old picture");
  const RgbaImage cases[] = {
      RgbaImage{},
      RgbaImage{std::vector<std::uint8_t>(399), 10, 10},
      RgbaImage{std::vector<std::uint8_t>(401), 10, 10},
      RgbaImage{std::vector<std::uint8_t>(40), 0, 10},
  };
  for (const RgbaImage& image : cases) {
    auto saved = wic_save_picture(image, folder / "kept.png", ContainerFormat::png, PixelFormat::rgba32, std::nullopt);
    EXPECT_EQ(saved.error(), "The picture to save is empty.");
  }
  EXPECT_EQ(core::read_bytes(folder / "kept.png"), "the old picture");
  EXPECT_EQ(core::names_in(folder.path()), std::vector<std::string>{"kept.png"});
}

// Each encoder's file is read back by outside tools with the format and the alpha that
// were asked, and by our own decoder with the pixels (exactly where the format is
// lossless).
TEST_F(WicSaveTest, EveryEncoderWritesWhatOutsideToolsRead) {
  struct Case {
    const char* file;
    ContainerFormat container;
    PixelFormat pixel_format;
    std::optional<float> quality;
    const char* format;  // ImageMagick's name of the format
    bool alpha;
    int largest;         // channel difference allowed on the way back
  };
  const Case cases[] = {
      {"p.jpg", ContainerFormat::jpeg, PixelFormat::bgr24, 0.92f, "JPEG", false, 40},
      {"p.png", ContainerFormat::png, PixelFormat::rgba32, std::nullopt, "PNG", true, 0},
      {"rgb.png", ContainerFormat::png, PixelFormat::bgr24, std::nullopt, "PNG", false, 0},
      {"p.tif", ContainerFormat::tiff, PixelFormat::rgba32, std::nullopt, "TIFF", true, 0},
      {"p.heic", ContainerFormat::heif, PixelFormat::bgra32, 0.92f, "HEIC", true, 60},
      {"odd.heic", ContainerFormat::heif, PixelFormat::bgr24, 0.9f, "HEIC", false, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempFolder folder;
    std::filesystem::path path = folder / c.file;
    RgbaImage image = pattern(c.container == ContainerFormat::heif ? 97 : 96, 61, true);
    ASSERT_TRUE(wic_save_picture(image, path, c.container, c.pixel_format, c.quality).has_value());
    EXPECT_EQ(identify(path, "%m %wx%h"), fmt::format("{} {}x{}", c.format, image.width, image.height));
    if (c.container == ContainerFormat::heif) {
      auto info = core::command_output("heif-info " + shell_quoted(path));
      ASSERT_TRUE(info.has_value()) << "heif-info (libheif-examples) could not read the file";
      EXPECT_NE(info->find(c.alpha ? "alpha channel: yes" : "alpha channel: no"), std::string::npos) << *info;
    } else {
      EXPECT_EQ(identify(path, "%A") != "False" && identify(path, "%A") != "Undefined", c.alpha)
          << identify(path, "%A");
    }
    auto back = decode_picture_file(path, DecodeSize::full());
    ASSERT_TRUE(back.has_value());
    RgbaImage expected = image;
    if (!c.alpha) {
      for (std::size_t i = 3; i < expected.pixels.size(); i += 4) expected.pixels[i] = 255;
    }
    EXPECT_LE(largest_difference(back->pixels, expected.pixels), c.largest);
    EXPECT_LT(mean_difference(back->pixels, expected.pixels), 3.0);
    if (c.largest == 0) {
      auto reference = decode_with_convert(path);
      ASSERT_TRUE(reference.has_value());
      EXPECT_EQ(largest_difference(reference->rgba, expected.pixels), 0);
    }
  }
}

TEST_F(WicSaveTest, QualityIsClampedToTheUnitRange) {
  TempFolder folder;
  RgbaImage image = pattern(64, 48, false);
  struct Case {
    float quality;
    const char* estimate;  // ImageMagick's estimate of the JPEG quality
  };
  for (const Case& c : {Case{1.7f, "100"}, Case{1.0f, "100"}, Case{-0.2f, "1"}, Case{0.5f, "50"}}) {
    ASSERT_TRUE(wic_save_picture(image, folder / "q.jpg", ContainerFormat::jpeg, PixelFormat::bgr24, c.quality));
    EXPECT_EQ(identify(folder / "q.jpg", "%Q"), c.estimate) << c.quality;
  }
  ASSERT_TRUE(wic_save_picture(image, folder / "q.jpg", ContainerFormat::jpeg, PixelFormat::bgr24, std::nullopt));
  EXPECT_EQ(identify(folder / "q.jpg", "%Q"), "90") << "without a quality";
}

TEST_F(WicSaveTest, AMissingFolderFailsWithoutMakingIt) {
  TempFolder folder;
  auto saved = wic_save_picture(pattern(8, 8, false), folder / "no such folder" / "p.png", ContainerFormat::png,
                                PixelFormat::rgba32, std::nullopt);
  EXPECT_EQ(saved.error(), "The picture couldn’t be saved (0x80070002).");
  EXPECT_TRUE(core::names_in(folder.path()).empty());
  core::write_bytes(folder / "file", "x");
  saved = wic_save_picture(pattern(8, 8, false), folder / "file" / "p.png", ContainerFormat::png, PixelFormat::rgba32,
                           std::nullopt);
  EXPECT_EQ(saved.error(), "The picture couldn’t be saved (0x80070014).");
}

// A failed save never costs the picture that was already at the path, and a good one
// replaces it whole, leaving nothing else behind.
TEST_F(WicSaveTest, AFailedSaveKeepsThePictureThatWasThere) {
  TempFolder folder;
  std::filesystem::path path = folder / "photo.jpg";
  core::write_bytes(path, "the old picture");
  auto unsupported = wic_save_picture(pattern(8, 8, false), path, ContainerFormat::gif, PixelFormat::bgr24, 0.9f);
  EXPECT_EQ(unsupported.error(), "The picture couldn’t be saved (0x8007005f).");
  EXPECT_EQ(core::read_bytes(path), "the old picture");

  std::filesystem::create_directory(folder / "taken.jpg");
  auto onto_folder =
      wic_save_picture(pattern(8, 8, false), folder / "taken.jpg", ContainerFormat::jpeg, PixelFormat::bgr24, 0.9f);
  EXPECT_EQ(onto_folder.error(), "The picture couldn’t be saved (0x80070015).");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.jpg"));

  ASSERT_TRUE(wic_save_picture(pattern(8, 8, false), path, ContainerFormat::jpeg, PixelFormat::bgr24, 0.9f));
  EXPECT_EQ(identify(path, "%m"), "JPEG");
  EXPECT_EQ(core::names_in(folder.path()), (std::vector<std::string>{"photo.jpg", "taken.jpg"}));
}

// Saving over a symbolic link replaces the picture the link names and keeps the link:
// absolute and relative links, a link into another folder, a chain of links and a link
// whose picture is missing yet.
TEST_F(WicSaveTest, SavingOverALinkWritesThePictureItNames) {
  TempFolder folder;
  std::filesystem::create_directories(folder / "library" / "2024");
  std::filesystem::create_directories(folder / "albums");
  struct Case {
    const char* name;
    std::string link;           // made inside albums/
    std::string link_target;    // what the link says
    std::string picture;        // the file it names, from the folder
    bool picture_exists;
  };
  const Case cases[] = {
      {"absolute", "abs.jpg", (folder / "library" / "2024" / "a.jpg").string(), "library/2024/a.jpg", true},
      {"relative in its folder", "same.jpg", "here.jpg", "albums/here.jpg", true},
      {"relative into another folder", "rel.jpg", "../library/2024/b.jpg", "library/2024/b.jpg", true},
      {"chain", "chain.jpg", "rel.jpg", "library/2024/b.jpg", true},
      {"missing picture", "new.jpg", "../library/2024/new.jpg", "library/2024/new.jpg", false},
  };
  for (const Case& c : cases) {
    if (c.picture_exists && !std::filesystem::exists(folder / c.picture)) core::write_bytes(folder / c.picture, "old");
    std::filesystem::create_symlink(c.link_target, folder / "albums" / c.link);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path link = folder / "albums" / c.link;
    ASSERT_TRUE(wic_save_picture(pattern(24, 16, false), link, ContainerFormat::png, PixelFormat::rgba32, std::nullopt))
        << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.link_target);
    EXPECT_EQ(identify(folder / c.picture, "%m %wx%h"), "PNG 24x16");
    EXPECT_EQ(identify(link, "%m %wx%h"), "PNG 24x16");
  }
  // Nothing was left beside the links or the pictures.
  EXPECT_EQ(core::names_in(folder / "albums"),
            (std::vector<std::string>{"abs.jpg", "chain.jpg", "here.jpg", "new.jpg", "rel.jpg", "same.jpg"}));
  EXPECT_EQ(core::names_in(folder / "library" / "2024"), (std::vector<std::string>{"a.jpg", "b.jpg", "new.jpg"}));

  // A loop of links saves nothing and fails with the system's code for it.
  std::filesystem::create_symlink("loop-b.jpg", folder / "loop-a.jpg");
  std::filesystem::create_symlink("loop-a.jpg", folder / "loop-b.jpg");
  auto looped = wic_save_picture(pattern(8, 8, false), folder / "loop-a.jpg", ContainerFormat::png,
                                 PixelFormat::rgba32, std::nullopt);
  EXPECT_EQ(looped.error(), "The picture couldn’t be saved (0x80070028).");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "loop-a.jpg"));
  // A link into a folder that is not there fails as a missing folder does.
  std::filesystem::create_symlink("nowhere/p.jpg", folder / "lost.jpg");
  auto lost = wic_save_picture(pattern(8, 8, false), folder / "lost.jpg", ContainerFormat::png, PixelFormat::rgba32,
                               std::nullopt);
  EXPECT_EQ(lost.error(), "The picture couldn’t be saved (0x80070002).");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "lost.jpg"));
}

TEST(WicSavePicture, NeedsAStartedRuntime) {
  std::thread([] {
    TempFolder folder;
    auto saved = wic_save_picture(pattern(8, 8, false), folder / "p.png", ContainerFormat::png, PixelFormat::rgba32,
                                  std::nullopt);
    EXPECT_EQ(saved.error(), "Windows Imaging Component couldn’t start; call init_thread first (0x00000000)");
    EXPECT_TRUE(core::names_in(folder.path()).empty());
  }).join();
}

}  // namespace
}  // namespace fotarium::media
