#include "media/picture_decoding.h"

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "media/runtime.h"
#include "platform/imaging/codec_support.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging/pixel_budget.h"
#include "platform/imaging/tests/dng_fixture.h"
#include "platform/imaging/tests/picture_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using platform::imaging::BitmapSource;
using platform::imaging::Bitmap;
using platform::imaging::decode_with_convert;
using platform::imaging::encode_picture;
using platform::imaging::exiftool_write;
using platform::imaging::largest_difference;
using platform::imaging::make_dng;
using platform::imaging::mean_difference;
using platform::imaging::PictureSize;
using platform::imaging::Pixels;
using platform::imaging::PixelFormat;
using platform::imaging::shell_quoted;
using platform::imaging::test_pattern;
using platform::imaging::write_with_convert;

// Every test decodes on a thread that holds a media runtime guard, as the program does.
class WicTest : public ::testing::Test {
 protected:
  std::expected<MediaRuntimeGuard, std::string> guard_ = media_runtime_start();
};

void write_jpeg(const std::filesystem::path& path, const Pixels& pixels, float quality = 0.9f) {
  auto jpeg = encode_picture(ContainerFormat::jpeg, pixels.rgba, {pixels.width, pixels.height}, PixelFormat::bgr24,
                             quality);
  ASSERT_TRUE(jpeg.has_value());
  core::write_bytes(path, *jpeg);
}

Pixels solid(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Pixels pixels{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
    pixels.rgba[i] = r, pixels.rgba[i + 1] = g, pixels.rgba[i + 2] = b, pixels.rgba[i + 3] = 255;
  }
  return pixels;
}

// The mean of one channel over the whole image.
double channel_mean(const RgbaImage& image, int channel) {
  double total = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < image.pixels.size(); i += 4) total += image.pixels[i];
  return total / (static_cast<double>(image.pixels.size()) / 4);
}

RgbaImage image_of(const Pixels& pixels) { return RgbaImage{pixels.rgba, pixels.width, pixels.height}; }

TEST(WicFactory, NeedsAStartedRuntimeAndIsKeptPerThread) {
  std::thread([] {
    const std::string not_started = "Windows Imaging Component couldn’t start; call init_thread first (0x00000000)";
    EXPECT_EQ(wic_factory().error(), not_started);
    EXPECT_EQ(wic_open_picture("/nowhere/photo.jpg").error(), not_started);
    EXPECT_EQ(decode_picture_file("/nowhere/photo.jpg", DecodeSize::full()).error(), not_started);
    platform::imaging::Factory* first = nullptr;
    {
      auto guard = media_runtime_start();
      ASSERT_TRUE(guard.has_value());
      auto factory = wic_factory();
      ASSERT_TRUE(factory.has_value());
      first = *factory;
      EXPECT_EQ(*wic_factory(), first) << "the thread keeps one factory";
      platform::imaging::Factory* other_thread = nullptr;
      std::thread([&] {
        auto other_guard = media_runtime_start();
        other_thread = *wic_factory();
      }).join();
      EXPECT_NE(other_thread, first);
    }
    EXPECT_EQ(wic_factory().error(), not_started);
  }).join();
}

// Advice to install a codec is given only for a codec this build lacks (JPEG XL here;
// HEIC and AVIF where libheif has no HEVC or AV1 decoder); every other failure says
// whether the file is there.
TEST_F(WicTest, OpeningFailuresSayWhyAndNameOnlyCodecsTheBuildLacks) {
  using platform::imaging::PictureCodec;
  using platform::imaging::picture_codec_installed;
  TempFolder folder;
  core::write_bytes(folder / "notes.txt", "words");
  core::write_bytes(folder / "IMG_1.CR3", "not a camera file");
  core::write_bytes(folder / "broken.webp", "RIFF\x10\0\0\0WEBPVP8 ");
  std::filesystem::create_directory(folder / "Holiday");
  std::filesystem::create_symlink(folder / "notes.txt", folder / "link.txt");
  std::filesystem::create_symlink(folder / "gone.txt", folder / "dangling.txt");

  const std::string picture = "This file can’t be read as a picture.";
  const std::string found = "This file can’t be found.";
  const std::string heic = picture_codec_installed(PictureCodec::heif_hevc)
                               ? found
                               : "This HEIC photo can’t be read on this computer. To read it, install the Debian "
                                 "package libheif1 (and libde265-0).";
  const std::string avif = picture_codec_installed(PictureCodec::heif_av1)
                               ? found
                               : "This AVIF picture can’t be read on this computer. To read it, install the Debian "
                                 "package libheif1 (and libdav1d6).";
  EXPECT_TRUE(picture_codec_installed(PictureCodec::webp));
  EXPECT_TRUE(picture_codec_installed(PictureCodec::camera_raw));
  EXPECT_FALSE(picture_codec_installed(PictureCodec::jpeg_xl));
  struct Case {
    std::string name, sentence;
  };
  const Case cases[] = {
      {"photo.heic", heic},
      {"photo.HEIF", heic},
      {"photo.hif", heic},
      {"art.avif", avif},
      {"broken.webp", picture},
      {"gone.webp", found},
      {"still.jxl", "This JPEG XL picture can’t be read on this computer."},
      {"IMG_1.CR3", picture},
      {"DSC_0001.nef", found},
      {"notes.txt", picture},
      {"link.txt", picture},
      {"dangling.txt", found},
      {"missing.txt", found},
      {"Holiday", found},
      {".heic", found},
      {"name.", found},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture_open_failure_message(folder / c.name), c.sentence) << c.name;
    EXPECT_EQ(wic_open_picture(folder / c.name).error(), c.sentence) << c.name;
  }
  EXPECT_EQ(picture_open_failure_message(folder.path() / ".."), found);
  EXPECT_EQ(picture_open_failure_message(""), found);

  // Real HEIC, AVIF and WebP pictures cut short: the codecs are there, so the files are
  // damaged, and no sentence sends the user to install anything.
  for (const char* name : {"whole.heic", "whole.avif", "whole.webp"}) {
    ASSERT_TRUE(platform::imaging::make_picture(folder / name));
    const std::string bytes = core::read_bytes(folder / name);
    for (std::size_t length : {std::size_t{30}, bytes.size() / 2}) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(length));
      std::filesystem::path cut = folder / ("cut-" + std::to_string(length) + "-" + std::string(name).substr(6));
      core::write_bytes(cut, bytes.substr(0, length));
      auto opened = wic_open_picture(cut);
      if (!opened) {
        EXPECT_EQ(opened.error(), picture);
        continue;
      }
      auto decoded = wic_decode_frame(*opened, DecodeSize::full(), false);
      if (!decoded) {
        EXPECT_EQ(decoded.error(), "This picture couldn’t be decoded (0x80004005).");
      }
    }
  }
}

TEST_F(WicTest, OpeningGivesFormatSizeAndOrientation) {
  TempFolder folder;
  write_jpeg(folder / "p.jpg", test_pattern(90, 60, false));
  ASSERT_TRUE(exiftool_write(folder / "p.jpg", "-Orientation#=6"));
  auto picture = wic_open_picture(folder / "p.jpg");
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->container_format, ContainerFormat::jpeg);
  EXPECT_EQ(picture->width, 90u);
  EXPECT_EQ(picture->height, 60u);
  EXPECT_EQ(picture->orientation, 6u);
  ASSERT_TRUE(write_with_convert(test_pattern(30, 20, true), folder / "p.png", "", "PNG32:"));
  picture = wic_open_picture(folder / "p.png");
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->container_format, ContainerFormat::png);
  EXPECT_EQ(picture->orientation, 1u);
}

TEST_F(WicTest, FitsTheLongestSideAndNeverEnlarges) {
  TempFolder folder;
  write_jpeg(folder / "big.jpg", test_pattern(6000, 4000, false));
  auto picture = wic_open_picture(folder / "big.jpg");
  ASSERT_TRUE(picture.has_value());
  struct Case {
    DecodeSize size;
    std::uint32_t width, height;
  };
  const Case cases[] = {{DecodeSize::fit(1600), 1600, 1067}, {DecodeSize::fit(6000), 6000, 4000},
                        {DecodeSize::fit(7000), 6000, 4000}, {DecodeSize::fit(0), 6000, 4000},
                        {DecodeSize::full(), 6000, 4000},    {DecodeSize::fit(256), 256, 171}};
  for (const Case& c : cases) {
    auto image = wic_decode_frame(*picture, c.size, false);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->pixels.size(), std::size_t{c.width} * c.height * 4);
  }
  // Reduced decoding plus scaling still gives the picture: close to ImageMagick's own
  // shrinking of the whole picture.
  auto small = wic_decode_frame(*picture, DecodeSize::fit(256), false);
  ASSERT_TRUE(small.has_value());
  auto reference = decode_with_convert(folder / "big.jpg", "", "-resize 256x171!");
  ASSERT_TRUE(reference.has_value());
  EXPECT_LT(mean_difference(small->pixels, reference->rgba), 3.0);

  ASSERT_TRUE(write_with_convert(test_pattern(1, 5000, false), folder / "narrow.png", "", "PNG24:"));
  auto narrow = decode_picture_file(folder / "narrow.png", DecodeSize::fit(100));
  ASSERT_TRUE(narrow.has_value());
  EXPECT_EQ(narrow->width, 1u);
  EXPECT_EQ(narrow->height, 100u);
}

TEST_F(WicTest, ReducedDecodingTakesTheSmallestScaleThatCoversTheTarget) {
  TempFolder folder;
  write_jpeg(folder / "big.jpg", test_pattern(6000, 4000, false));
  write_jpeg(folder / "odd.jpg", test_pattern(1001, 603, false));
  ASSERT_TRUE(write_with_convert(test_pattern(64, 48, false), folder / "p.png", ""));
  auto factory = wic_factory();
  ASSERT_TRUE(factory.has_value());
  struct Case {
    const char* file;
    std::uint32_t target_width, target_height;
    std::optional<PictureSize> reduced;
  };
  const Case cases[] = {
      {"big.jpg", 256, 171, PictureSize{750, 500}},    {"big.jpg", 750, 500, PictureSize{750, 500}},
      {"big.jpg", 751, 500, PictureSize{1500, 1000}},  {"big.jpg", 1600, 1067, PictureSize{3000, 2000}},
      {"big.jpg", 3000, 2001, std::nullopt},           {"odd.jpg", 126, 76, PictureSize{126, 76}},
      {"odd.jpg", 127, 76, PictureSize{251, 151}},
      // Without scales of its own, a picture read row by row is shrunk as the rows come:
      // to twice the target where it can be, else to the target's size or more.
      {"p.png", 16, 12, PictureSize{32, 24}},          {"p.png", 10, 8, PictureSize{22, 16}},
      {"p.png", 30, 20, PictureSize{32, 24}},          {"p.png", 40, 30, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.target_width));
    auto picture = wic_open_picture(folder / c.file);
    ASSERT_TRUE(picture.has_value());
    auto reduced = wic_decode_reduced(**factory, *picture, c.target_width, c.target_height);
    ASSERT_EQ(reduced != nullptr, c.reduced.has_value());
    if (reduced) {
      EXPECT_EQ(wic_source_size(*reduced), c.reduced);
    }
  }
}

// The output pixel (x, y) of each orientation, from the meaning of the EXIF values: the
// corners of a 3 × 2 picture land where a mirror or a quarter turn puts them.
TEST(ApplyOrientation, TurnsAndMirrorsAsEachOrientationSays) {
  RgbaImage source{std::vector<std::uint8_t>(3 * 2 * 4), 3, 2};
  for (std::uint8_t i = 0; i < 6; ++i) std::memset(&source.pixels[i * 4], i + 1, 4);
  // Source pixels 1 2 3 / 4 5 6; the expected upright pictures, row by row.
  struct Case {
    std::uint32_t orientation, width, height;
    std::vector<std::uint8_t> values;
  };
  const Case cases[] = {
      {1, 3, 2, {1, 2, 3, 4, 5, 6}}, {2, 3, 2, {3, 2, 1, 6, 5, 4}}, {3, 3, 2, {6, 5, 4, 3, 2, 1}},
      {4, 3, 2, {4, 5, 6, 1, 2, 3}}, {5, 2, 3, {1, 4, 2, 5, 3, 6}}, {6, 2, 3, {4, 1, 5, 2, 6, 3}},
      {7, 2, 3, {6, 3, 5, 2, 4, 1}}, {8, 2, 3, {3, 6, 2, 5, 1, 4}}, {0, 3, 2, {1, 2, 3, 4, 5, 6}},
      {9, 3, 2, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    RgbaImage upright = apply_orientation(source, c.orientation);
    ASSERT_EQ(upright.width, c.width) << c.orientation;
    ASSERT_EQ(upright.height, c.height) << c.orientation;
    std::vector<std::uint8_t> values;
    for (std::size_t i = 0; i < upright.pixels.size(); i += 4) values.push_back(upright.pixels[i]);
    EXPECT_EQ(values, c.values) << c.orientation;
  }
}

TEST(ApplyOrientation, ALargePictureTurnsOnBandsWholly) {
  Pixels stored = test_pattern(4000, 3000, false);
  RgbaImage upright = apply_orientation(image_of(stored), 6);
  ASSERT_EQ(upright.width, 3000u);
  ASSERT_EQ(upright.height, 4000u);
  // The top-left pixel is the stored picture's bottom-left one; every row is filled.
  EXPECT_EQ(0, std::memcmp(upright.pixels.data(), stored.at(0, 2999), 4));
  EXPECT_EQ(0, std::memcmp(&upright.pixels[(std::size_t{3999} * 3000 + 2999) * 4], stored.at(3999, 0), 4));
  EXPECT_EQ(0, std::memcmp(&upright.pixels[(std::size_t{2000} * 3000 + 10) * 4], stored.at(2000, 2989), 4));
}

// ImageMagick's -auto-orient is the judge of every orientation, on a JPEG (EXIF tag,
// same decoder on both sides) and on a lossless TIFF (its own Orientation tag).
TEST_F(WicTest, EveryOrientationComesOutAsImageMagickTurnsIt) {
  TempFolder folder;
  Pixels stored = test_pattern(97, 61, false);
  for (std::uint32_t orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    std::filesystem::path jpeg = folder / ("o" + std::to_string(orientation) + ".jpg");
    write_jpeg(jpeg, stored, 0.95f);
    ASSERT_TRUE(exiftool_write(jpeg, "-Orientation#=" + std::to_string(orientation)));
    std::filesystem::path tiff = folder / ("o" + std::to_string(orientation) + ".tif");
    static const char* const names[] = {"", "TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                        "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    ASSERT_TRUE(write_with_convert(stored, tiff, std::string("-orient ") + names[orientation]));
    for (const auto& [path, largest] : {std::pair{jpeg, 3}, std::pair{tiff, 0}}) {
      auto reference = decode_with_convert(path, "", "-auto-orient");
      ASSERT_TRUE(reference.has_value());
      auto image = decode_picture_file(path, DecodeSize::full());
      ASSERT_TRUE(image.has_value()) << image.error();
      ASSERT_EQ(image->width, reference->width) << path;
      ASSERT_EQ(image->height, reference->height) << path;
      EXPECT_LE(largest_difference(image->pixels, reference->rgba), largest) << path;
    }
    // Orientation comes after fitting: the upright picture fits the asked size.
    auto fitted = decode_picture_file(tiff, DecodeSize::fit(40));
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(std::max(fitted->width, fitted->height), 40u);
    EXPECT_EQ(fitted->width > fitted->height, orientation <= 4);
  }
}

// A HEIF picture turned by its own rotation box, with an EXIF orientation that says the
// same, comes out turned once.
TEST_F(WicTest, HeifIsTurnedByItsOwnBoxesOnly) {
  TempFolder folder;
  Pixels stored = test_pattern(96, 64, false);
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  ASSERT_EQ(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code, heif_error_Ok);
  heif_encoder_set_lossy_quality(encoder, 90);
  heif_image* image = nullptr;
  ASSERT_EQ(heif_image_create(96, 64, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image).code, heif_error_Ok);
  ASSERT_EQ(heif_image_add_plane(image, heif_channel_interleaved, 96, 64, 8).code, heif_error_Ok);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < 64; ++y) std::memcpy(plane + y * stride, stored.at(0, y), 96 * 4);
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->save_alpha_channel = 0;
  options->image_orientation = heif_orientation_rotate_90_cw;
  ASSERT_EQ(heif_context_encode_image(context, image, encoder, options, nullptr).code, heif_error_Ok);
  ASSERT_EQ(heif_context_write_to_file(context, (folder / "turned.heic").c_str()).code, heif_error_Ok);
  heif_encoding_options_free(options);
  heif_image_release(image);
  heif_encoder_release(encoder);
  heif_context_free(context);
  ASSERT_TRUE(exiftool_write(folder / "turned.heic", "-Orientation#=6"));

  auto picture = wic_open_picture(folder / "turned.heic");
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->container_format, ContainerFormat::heif);
  EXPECT_EQ(picture->orientation, 1u);
  auto upright = wic_decode_frame(*picture, DecodeSize::full(), false);
  ASSERT_TRUE(upright.has_value());
  ASSERT_EQ(upright->width, 64u);
  ASSERT_EQ(upright->height, 96u);
  RgbaImage expected = apply_orientation(image_of(stored), 6);
  EXPECT_LT(mean_difference(upright->pixels, expected.pixels), 4.0);
}

// Thumbnails may use an embedded picture that covers the target and has the picture's
// shape; the embedded pictures here are solid colours, so the result tells its source.
TEST_F(WicTest, AnEmbeddedPictureThatFitsIsDecodedInstead) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::uint32_t width, height;
    bool used;
  };
  const Case cases[] = {
      {"large enough, same shape", 384, 256, true},
      {"shape within 3%", 390, 256, true},
      {"too small", 160, 107, false},
      {"other shape", 400, 225, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path path = folder / "camera.jpg";
    write_jpeg(path, solid(1200, 800, 0, 200, 0));
    write_jpeg(folder / "thumb.jpg", solid(c.width, c.height, 220, 0, 0));
    ASSERT_TRUE(exiftool_write(path, "'-ThumbnailImage<=" + (folder / "thumb.jpg").string() + "'"));
    auto picture = wic_open_picture(path);
    ASSERT_TRUE(picture.has_value());
    auto thumbnail = wic_decode_frame(*picture, DecodeSize::fit(256), true);
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->width, 256u);
    EXPECT_EQ(thumbnail->height, 171u);
    EXPECT_EQ(channel_mean(*thumbnail, 0) > 150, c.used);
    auto without = wic_decode_frame(*picture, DecodeSize::fit(256), false);
    ASSERT_TRUE(without.has_value());
    EXPECT_LT(channel_mean(*without, 0), 50) << "previews only when allowed";
  }
}

// A DNG made here: its orientation turns it, fitting uses half-size decoding, and a
// thumbnail may come from its preview.
TEST_F(WicTest, RawFilesDecodeTurnedAtAnySizeAndLendTheirPreview) {
  TempFolder folder;
  Pixels preview = solid(120, 80, 0, 0, 230);
  auto preview_jpeg = encode_picture(ContainerFormat::jpeg, preview.rgba, {120, 80}, PixelFormat::bgr24, 0.9f);
  ASSERT_TRUE(preview_jpeg.has_value());
  core::write_bytes(folder / "IMG_0001.dng", make_dng(test_pattern(240, 160, false), 6, *preview_jpeg, 120, 80));
  auto picture = wic_open_picture(folder / "IMG_0001.dng");
  ASSERT_TRUE(picture.has_value()) << picture.error();
  EXPECT_EQ(picture->container_format, ContainerFormat::raw);
  EXPECT_EQ(picture->orientation, 6u);
  auto full = wic_decode_frame(*picture, DecodeSize::full(), false);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ((PictureSize{full->width, full->height}), (PictureSize{160, 240}));
  auto fitted = wic_decode_frame(*picture, DecodeSize::fit(100), false);
  ASSERT_TRUE(fitted.has_value());
  EXPECT_EQ((PictureSize{fitted->width, fitted->height}), (PictureSize{67, 100}));
  EXPECT_LT(channel_mean(*fitted, 2), 200) << "developed from the mosaic";
  auto thumbnail = wic_decode_frame(*picture, DecodeSize::fit(100), true);
  ASSERT_TRUE(thumbnail.has_value());
  EXPECT_EQ((PictureSize{thumbnail->width, thumbnail->height}), (PictureSize{67, 100}));
  EXPECT_GT(channel_mean(*thumbnail, 2), 200) << "taken from the preview";
}

TEST_F(WicTest, DecodingFailuresCarryTheirCode) {
  TempFolder folder;
  ASSERT_TRUE(write_with_convert(test_pattern(64, 48, false), folder / "p.png", "", "PNG24:"));
  std::string png = core::read_bytes(folder / "p.png");
  core::write_bytes(folder / "cut.png", png.substr(0, png.size() / 2));
  EXPECT_EQ(decode_picture_file(folder / "cut.png", DecodeSize::full()).error(),
            "This picture couldn’t be decoded (0x80004005).");
  // A baseline JPEG header of 60000 × 60000: refused for its size before decoding.
  std::string jpeg = "\xFF\xD8";
  jpeg += std::string("\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
  jpeg += std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
  core::write_bytes(folder / "huge.jpg", jpeg);
  auto huge = wic_open_picture(folder / "huge.jpg");
  ASSERT_TRUE(huge.has_value());
  for (bool previews : {false, true}) {
    EXPECT_EQ(wic_decode_frame(*huge, DecodeSize::full(), previews).error(),
              "This picture couldn’t be decoded (0x8007004b).");
    // At 1/8 it is within the budget and read: this one has no scan data to decode.
    EXPECT_EQ(wic_decode_frame(*huge, DecodeSize::fit(256), previews).error(),
              "This picture couldn’t be decoded (0x80004005).");
  }
  // A progressive stream keeps the coefficients of the whole picture at any scale: 10 GB
  // here, refused for its size before anything is decoded.
  jpeg[3] = '\xC2';
  core::write_bytes(folder / "huge-progressive.jpg", jpeg);
  auto progressive = wic_open_picture(folder / "huge-progressive.jpg");
  ASSERT_TRUE(progressive.has_value());
  EXPECT_EQ(wic_decode_frame(*progressive, DecodeSize::fit(256), false).error(),
            "This picture couldn’t be decoded (0x8007004b).");
}

TEST(WicSourceSize, NothingWhenUnknownOrEmpty) {
  struct Sized final : BitmapSource {
    std::optional<PictureSize> known;
    explicit Sized(std::optional<PictureSize> s) : known(s) {}
    std::optional<PictureSize> size() const override { return known; }
    std::expected<Bitmap, platform::FailureCode> copy_pixels() override { return Bitmap{}; }
  };
  EXPECT_EQ(wic_source_size(Sized(PictureSize{5, 7})), (PictureSize{5, 7}));
  EXPECT_EQ(wic_source_size(Sized(std::nullopt)), std::nullopt);
  EXPECT_EQ(wic_source_size(Sized(PictureSize{0, 7})), std::nullopt);
  EXPECT_EQ(wic_source_size(Sized(PictureSize{5, 0})), std::nullopt);
}

// Every decode holds its share of the process's picture budget while it runs: one that
// does not fit beside what others hold waits until they are done; one that fits goes on.
TEST(WicDecodeFrame, DecodesWaitTheirTurnForTheProcessBudget) {
  TempFolder folder;
  ASSERT_TRUE(write_with_convert(test_pattern(300, 200, false), folder / "p.png", "", "PNG24:"));
  ASSERT_TRUE(write_with_convert(test_pattern(10, 10, false), folder / "small.png", "", "PNG24:"));
  platform::imaging::PixelBudget& budget = platform::imaging::process_pixel_budget();
  auto others = budget.reserve(budget.capacity() - 5000);
  ASSERT_TRUE(others.has_value());

  auto guard = media_runtime_start();
  auto small = decode_picture_file(folder / "small.png", DecodeSize::full());
  ASSERT_TRUE(small.has_value()) << "a decode that fits does not wait";
  // A picture refused for its size is refused at once, without waiting for room.
  std::string jpeg = "\xFF\xD8";
  jpeg += std::string("\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
  jpeg += std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
  core::write_bytes(folder / "huge.jpg", jpeg);
  std::atomic<bool> refused{false};
  std::thread refusing([&] {
    auto thread_guard = media_runtime_start();
    refused = decode_picture_file(folder / "huge.jpg", DecodeSize::full()).error() ==
              "This picture couldn’t be decoded (0x8007004b).";
  });
  for (int i = 0; i < 100 && !refused; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(refused) << "the refusal waited for room in the budget";

  std::atomic<bool> done{false};
  std::expected<RgbaImage, std::string> large;
  std::thread decoding([&] {
    auto thread_guard = media_runtime_start();
    large = decode_picture_file(folder / "p.png", DecodeSize::full());
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done) << "60,000 pixels were decoded beside a budget held but for 5,000";
  *others = platform::imaging::PixelBudget::Reservation{};
  decoding.join();
  refusing.join();
  ASSERT_TRUE(large.has_value());
  EXPECT_EQ(large->width, 300u);
  EXPECT_LE(budget.peak(), budget.capacity());
}

TEST(WicDecodeFrame, ThreadsDecodeAtOnceWithTheirOwnCodecs) {
  TempFolder folder;
  write_jpeg(folder / "p.jpg", test_pattern(800, 600, false));
  std::vector<RgbaImage> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] {
      auto guard = media_runtime_start();
      for (int round = 0; round < 5; ++round) {
        auto image = decode_picture_file(folder / "p.jpg", DecodeSize::fit(200 + 50 * (i % 2)));
        if (image) results[i] = std::move(*image);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i], results[i % 2]) << i;
    EXPECT_EQ(results[i].width, 200u + 50 * (i % 2));
  }
}

}  // namespace
}  // namespace fotarium::media
