// Opening and decoding pictures through the imaging layer, judged by ImageMagick's
// decoding of the same files.
#include "platform/imaging/factory.h"

#include "platform/imaging/encoder.h"
#include "platform/imaging/row_reducer.h"

#include <sys/stat.h>

#include <tiffio.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "platform/imaging/tests/dng_fixture.h"
#include "platform/imaging/tests/large_picture_fixtures.h"
#include "platform/imaging/tests/picture_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::imaging {
namespace {

using core::TempFolder;

std::shared_ptr<Decoder> open_or_fail(const std::filesystem::path& path) {
  Factory factory;
  auto decoder = factory.create_decoder_from_filename(path);
  EXPECT_TRUE(decoder.has_value()) << path << " did not open";
  return decoder ? *decoder : nullptr;
}

std::expected<std::shared_ptr<Decoder>, FailureCode> open_picture(const std::filesystem::path& path) {
  return Factory().create_decoder_from_filename(path);
}

struct FormatCase {
  const char* name;
  const char* file_name;
  const char* options;   // ImageMagick options that make the file
  const char* prefix;    // ImageMagick's output format, when the name does not say it
  ContainerFormat container;
  bool alpha;            // whether the pattern given to ImageMagick has alpha
  int largest;           // largest channel difference allowed against ImageMagick's decoding
};

// Lossless formats must match ImageMagick exactly (or within a step where the two
// libraries round 16-bit samples or undo premultiplication differently); lossy ones,
// which both decode with the same library, within a few steps (ImageMagick converts
// HEIF's YCbCr to RGB itself).
const FormatCase format_cases[] = {
    {"jpeg", "p.jpg", "-quality 95", "", ContainerFormat::jpeg, false, 3},
    {"jpeg grey", "p.jpg", "-colorspace gray -quality 95", "", ContainerFormat::jpeg, false, 3},
    {"jpeg cmyk", "p.jpg", "-colorspace cmyk -quality 95", "", ContainerFormat::jpeg, false, 3},
    {"jpeg progressive", "p.jpg", "-interlace plane -quality 95", "", ContainerFormat::jpeg, false, 3},
    {"png rgba", "p.png", "", "PNG32:", ContainerFormat::png, true, 0},
    {"png rgb", "p.png", "", "PNG24:", ContainerFormat::png, false, 0},
    {"png palette with transparency", "p.png", "", "PNG8:", ContainerFormat::png, true, 0},
    {"png 16-bit rgba", "p.png", "-depth 16", "PNG64:", ContainerFormat::png, true, 1},
    {"png grey", "p.png", "-colorspace gray", "PNG:", ContainerFormat::png, false, 0},
    {"png 16-bit grey", "p.png", "-colorspace gray -depth 16", "PNG:", ContainerFormat::png, false, 1},
    {"png interlaced", "p.png", "-interlace png", "PNG32:", ContainerFormat::png, true, 0},
    {"gif", "p.gif", "", "", ContainerFormat::gif, false, 0},
    {"gif with transparency", "p.gif", "", "", ContainerFormat::gif, true, 0},
    {"bmp 24-bit", "p.bmp", "", "BMP3:", ContainerFormat::bmp, false, 0},
    {"bmp 32-bit with alpha", "p.bmp", "", "BMP:", ContainerFormat::bmp, true, 0},
    {"bmp 16-bit 565", "p.bmp", "-define bmp:subtype=RGB565", "BMP:", ContainerFormat::bmp, false, 0},
    {"bmp 8-bit palette", "p.bmp", "-type palette", "BMP3:", ContainerFormat::bmp, false, 0},
    {"bmp 8-bit rle", "p.bmp", "-type palette -compress rle", "BMP3:", ContainerFormat::bmp, false, 0},
    {"bmp 4-bit palette", "p.bmp", "-colors 16 -type palette", "BMP3:", ContainerFormat::bmp, false, 0},
    {"bmp 1-bit", "p.bmp", "-monochrome", "BMP3:", ContainerFormat::bmp, false, 0},
    {"bmp top-down", "p.bmp", "-flip -define bmp:top-down=true", "BMP3:", ContainerFormat::bmp, false, 0},
    {"ico", "p.ico", "-resize 48x32!", "", ContainerFormat::ico, true, 0},
    {"ico with png", "p.ico", "-resize 256x256!", "", ContainerFormat::ico, true, 0},
    {"tiff lzw", "p.tif", "-compress lzw", "", ContainerFormat::tiff, true, 0},
    {"tiff deflate", "p.tif", "-compress zip", "", ContainerFormat::tiff, true, 0},
    {"tiff uncompressed rgb", "p.tif", "-compress none", "", ContainerFormat::tiff, false, 0},
    {"tiff jpeg", "p.tif", "-compress jpeg -quality 95", "", ContainerFormat::tiff, false, 3},
    {"tiff 16-bit", "p.tif", "-depth 16", "", ContainerFormat::tiff, true, 1},
    {"tiff planes apart", "p.tif", "-interlace plane", "", ContainerFormat::tiff, true, 1},
    {"tiff tiled", "p.tif", "-define tiff:tile-geometry=32x32", "", ContainerFormat::tiff, true, 0},
    {"tiff palette", "p.tif", "-type palette", "", ContainerFormat::tiff, false, 1},
    {"tiff cmyk", "p.tif", "-colorspace cmyk", "", ContainerFormat::tiff, false, 1},
    {"tiff grey with alpha", "p.tif", "-colorspace gray", "", ContainerFormat::tiff, true, 0},
    {"tiff bilevel", "p.tif", "-monochrome", "", ContainerFormat::tiff, false, 0},
    {"webp lossless", "p.webp", "-define webp:lossless=true", "", ContainerFormat::webp, true, 0},
    {"webp lossy", "p.webp", "-quality 90", "", ContainerFormat::webp, false, 0},
    {"heic", "p.heic", "-quality 90", "", ContainerFormat::heif, false, 3},
    {"heic with alpha", "p.heic", "-quality 90", "", ContainerFormat::heif, true, 3},
    {"avif", "p.avif", "-quality 90", "", ContainerFormat::heif, false, 3},
};

TEST(FactoryDecoding, EveryFormatMatchesImageMagick) {
  for (const FormatCase& c : format_cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::filesystem::path path = folder / c.file_name;
    ASSERT_TRUE(write_with_convert(test_pattern(97, 61, c.alpha), path, c.options, c.prefix)) << "ImageMagick";
    auto reference = decode_with_convert(path);
    ASSERT_TRUE(reference.has_value());
    auto decoder = open_or_fail(path);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->container_format(), c.container);
    EXPECT_EQ(decoder->frame_size(), (PictureSize{reference->width, reference->height}));
    auto bitmap = decoder->decode_frame();
    ASSERT_TRUE(bitmap.has_value());
    ASSERT_EQ(bitmap->width, reference->width);
    ASSERT_EQ(bitmap->height, reference->height);
    EXPECT_LE(largest_difference(bitmap->pixels, reference->rgba), c.largest);
  }
}

// The 8-bit sRGB code of a linear value, from the curve's definition.
int srgb_code(double linear) {
  if (!(linear > 0)) return 0;
  if (linear >= 1) return 255;
  double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(encoded * 255));
}

// Floating-point TIFF samples are linear light: ImageMagick stores each 8-bit value v as
// v / 255, which comes out as the sRGB code of that linear value; alpha is not light and
// comes back as it was.
TEST(FactoryDecoding, FloatingPointTiffIsLinearLight) {
  struct Case {
    const char* name;
    const char* options;
    bool alpha;
    bool grey;
  };
  // ImageMagick sets the floating-point predictor with every float TIFF, which only the
  // compressed ones can carry; uncompressed floats are written by libtiff below.
  const Case cases[] = {
      {"32-bit", "-define quantum:format=floating-point -depth 32 -compress lzw", false, false},
      {"16-bit half", "-define quantum:format=floating-point -depth 16 -compress lzw", false, false},
      {"64-bit", "-define quantum:format=floating-point -depth 64 -compress zip", false, false},
      {"32-bit with alpha", "-define quantum:format=floating-point -depth 32 -compress zip", true, false},
      {"32-bit big-endian", "-define quantum:format=floating-point -depth 32 -compress lzw -endian MSB", false, false},
      {"32-bit grey", "-define quantum:format=floating-point -depth 32 -compress lzw -colorspace gray", false, true},
      {"32-bit planes apart", "-define quantum:format=floating-point -depth 32 -compress lzw -interlace plane", true,
       false},
      {"16-bit tiled",
       "-define quantum:format=floating-point -depth 16 -compress zip -define tiff:tile-geometry=16x16", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    Pixels pattern = test_pattern(37, 23, c.alpha);
    ASSERT_TRUE(write_with_convert(pattern, folder / "f.tif", c.options)) << "ImageMagick";
    auto decoder = open_or_fail(folder / "f.tif");
    ASSERT_NE(decoder, nullptr);
    auto bitmap = decoder->decode_frame();
    ASSERT_TRUE(bitmap.has_value()) << std::hex << bitmap.error();
    ASSERT_EQ((PictureSize{bitmap->width, bitmap->height}), (PictureSize{37, 23}));
    // ImageMagick's grey is its own weighting of the colours; read it back as it wrote it.
    std::optional<Pixels> grey;
    if (c.grey) {
      grey = decode_with_convert(folder / "f.tif", "", "-depth 8");
      ASSERT_TRUE(grey.has_value());
    }
    int largest = 0;
    for (std::size_t i = 0; i < bitmap->pixels.size(); i += 4) {
      for (int channel = 0; channel < 3; ++channel) {
        int stored = c.grey ? grey->rgba[i] : pattern.rgba[i + channel];
        largest = std::max(largest, std::abs(bitmap->pixels[i + channel] - srgb_code(stored / 255.0)));
      }
      largest = std::max(largest, std::abs(bitmap->pixels[i + 3] - (c.alpha ? pattern.rgba[i + 3] : 255)));
    }
    // Half floats keep 11 significant bits; a float of an 8-bit grey (ImageMagick's
    // weighting) falls between the codes it was read back as.
    EXPECT_LE(largest, c.grey ? 2 : 1);
  }
}

// Values outside 0 … 1 (as high-dynamic-range files hold them), NaN and infinities are
// clamped before the curve; premultiplied colours are made straight in linear light.
TEST(FactoryDecoding, FloatingPointTiffClampsWhatIsOutOfRange) {
  TempFolder folder;
  const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
  struct Pixel {
    float r, g, b, a;
    std::uint8_t expected[4];
  };
  const Pixel pixels[] = {
      {2.5f, -0.5f, 0.5f, 1.0f, {255, 0, 188, 255}},
      {nan, infinity, -infinity, 0.5f, {0, 255, 0, 128}},
      {0.25f, 0.1f, 0.0031308f, 0.5f, {188, 124, 18, 128}},  // premultiplied by 0.5
      {0.5f, 0.5f, 0.5f, 0.0f, {0, 0, 0, 0}},
      {0.2f, 0.2f, 0.2f, 1.5f, {124, 124, 124, 255}},
  };
  std::filesystem::path path = folder / "hdr.tif";
  TIFF* tiff = create_tiff(path, {.width = std::uint32_t{std::size(pixels)}, .height = 1, .samples = 4, .bits = 32});
  ASSERT_NE(tiff, nullptr);
  const std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, std::uint16_t{1}, extra);
  std::vector<float> row;
  for (const Pixel& p : pixels) row.insert(row.end(), {p.r, p.g, p.b, p.a});
  ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), 0, 0), 1);
  TIFFClose(tiff);

  auto decoder = open_or_fail(path);
  ASSERT_NE(decoder, nullptr);
  auto bitmap = decoder->decode_frame();
  ASSERT_TRUE(bitmap.has_value());
  for (std::size_t i = 0; i < std::size(pixels); ++i) {
    SCOPED_TRACE(i);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(bitmap->pixels[i * 4 + c], pixels[i].expected[c]) << "channel " << c;
  }
}

// Codecs that give their rows one by one give the pixels of the whole decode: shrunk as
// the rows come, they equal the whole decode shrunk the same way. The others say they
// cannot.
TEST(FactoryDecoding, RowReadersGiveWhatTheWholeDecodeGives) {
  std::vector<FormatCase> cases(std::begin(format_cases), std::end(format_cases));
  cases.push_back({"gif interlaced", "p.gif", "-interlace Line", "", ContainerFormat::gif, true, 0});
  cases.push_back({"tiff float planes apart", "p.tif",
                   "-define quantum:format=floating-point -depth 32 -compress zip -interlace plane", "",
                   ContainerFormat::tiff, true, 0});
  cases.push_back({"tiff cmyk tiled", "p.tif", "-alpha off -colorspace cmyk -define tiff:tile-geometry=16x16", "",
                   ContainerFormat::tiff, false, 0});
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::filesystem::path path = folder / c.file_name;
    ASSERT_TRUE(write_with_convert(test_pattern(97, 61, c.alpha), path, c.options, c.prefix)) << "ImageMagick";
    auto decoder = open_or_fail(path);
    ASSERT_NE(decoder, nullptr);
    bool row_format = c.container == ContainerFormat::png || c.container == ContainerFormat::gif ||
                      c.container == ContainerFormat::bmp || c.container == ContainerFormat::tiff;
    ASSERT_EQ(decoder->reads_rows(), row_format);
    if (!row_format) {
      auto reducer = RowReducer::make(decoder->frame_size(), 2);
      ASSERT_TRUE(reducer.has_value());
      EXPECT_EQ(decoder->read_rows(*reducer).error(), failure_code_from_errno(ENOTSUP));
      continue;
    }
    auto whole = decoder->decode_frame();
    ASSERT_TRUE(whole.has_value());
    for (std::uint32_t factor : {1u, 3u, 8u}) {
      auto expected = RowReducer::make({whole->width, whole->height}, factor);
      ASSERT_TRUE(expected.has_value());
      for (std::uint32_t y = 0; y < whole->height; ++y) {
        expected->put_row(y, whole->pixels.data() + std::size_t{y} * whole->width * 4, whole->width);
      }
      auto reduced = decode_rows_reduced(*decoder, factor);
      ASSERT_TRUE(reduced.has_value()) << factor;
      EXPECT_EQ(reduced->pixels, expected->finish()->pixels) << "by " << factor;
    }
  }
}

// A TIFF of one tall strip that only libtiff's RGBA reader reads (a palette here) is
// read whole, not row by row.
TEST(FactoryDecoding, TiffOfTallStripsForTheRgbaReaderIsReadWhole) {
  TempFolder folder;
  const std::uint32_t side = 2100;
  std::filesystem::path path = folder / "p.tif";
  TIFF* tiff = create_tiff(path, {.width = side, .height = side, .samples = 1, .photometric = PHOTOMETRIC_PALETTE,
                                  .compression = COMPRESSION_ADOBE_DEFLATE, .rows_per_strip = side});
  ASSERT_NE(tiff, nullptr);
  std::vector<std::uint16_t> red(256), green(256), blue(256);
  for (int i = 0; i < 256; ++i) {
    red[i] = static_cast<std::uint16_t>(i * 257), green[i] = static_cast<std::uint16_t>((255 - i) * 257);
    blue[i] = static_cast<std::uint16_t>((i * 7 % 256) * 257);
  }
  TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  std::vector<std::uint8_t> row(side);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) row[x] = static_cast<std::uint8_t>((x / 9 + y / 13) % 256);
    ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
  }
  TIFFClose(tiff);

  auto decoder = open_or_fail(path);
  ASSERT_NE(decoder, nullptr);
  EXPECT_FALSE(decoder->reads_rows());
  auto bitmap = decoder->decode_frame();
  ASSERT_TRUE(bitmap.has_value());
  auto reference = decode_with_convert(path);
  ASSERT_TRUE(reference.has_value());
  EXPECT_EQ(largest_difference(bitmap->pixels, reference->rgba), 0);
}

TEST(FactoryDecoding, AnimatedPicturesGiveTheirFirstFrame) {
  TempFolder folder;
  Pixels first = test_pattern(40, 30, false);
  Pixels second = first;
  for (std::size_t i = 0; i < second.rgba.size(); i += 4) second.rgba[i] = 0;
  ASSERT_TRUE(write_with_convert(first, folder / "a.png", ""));
  ASSERT_TRUE(write_with_convert(second, folder / "b.png", ""));
  for (const char* name : {"anim.gif", "anim.webp"}) {
    SCOPED_TRACE(name);
    auto made = core::run_command(fmt::format("{} -delay 10 {} {} -loop 0 {} 2>&1", convert_tool,
                                              shell_quoted(folder / "a.png"),
                                              shell_quoted(folder / "b.png"),
                                              shell_quoted(folder / name)));
    ASSERT_EQ(made.status, 0) << made.output;
    auto reference = decode_with_convert(folder / name);
    ASSERT_TRUE(reference.has_value());
    auto decoder = open_or_fail(folder / name);
    ASSERT_NE(decoder, nullptr);
    auto bitmap = decoder->decode_frame();
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_LE(largest_difference(bitmap->pixels, reference->rgba), 2);
    EXPECT_EQ(decoder->source_transform(), nullptr);
  }
}

// libjpeg's DCT scaling gives exactly what ImageMagick asks of it with jpeg:size.
TEST(FactoryDecoding, JpegDecodesReducedAtTheScalesItOffers) {
  TempFolder folder;
  ASSERT_TRUE(write_with_convert(test_pattern(1001, 603, false), folder / "p.jpg", "-quality 92"));
  auto decoder = open_or_fail(folder / "p.jpg");
  ASSERT_NE(decoder, nullptr);
  SourceTransform* transform = decoder->source_transform();
  ASSERT_NE(transform, nullptr);
  struct Case {
    PictureSize asked, closest;
  };
  const Case cases[] = {
      {{100, 60}, {126, 76}},  {{126, 76}, {126, 76}},   {{127, 76}, {251, 151}}, {{251, 151}, {251, 151}},
      {{400, 10}, {501, 302}}, {{600, 300}, {1001, 603}}, {{2000, 2000}, {1001, 603}},
  };
  for (const Case& c : cases) {
    auto closest = transform->closest_size(c.asked);
    ASSERT_TRUE(closest.has_value());
    EXPECT_EQ(*closest, c.closest) << c.asked.width << "x" << c.asked.height;
  }
  for (std::uint32_t denominator : {8u, 4u, 2u}) {
    PictureSize size{(1001 + denominator - 1) / denominator, (603 + denominator - 1) / denominator};
    auto reduced = transform->copy_pixels_at(size);
    ASSERT_TRUE(reduced.has_value());
    ASSERT_EQ((PictureSize{reduced->width, reduced->height}), size);
    // ImageMagick picks the scale whose whole factor the asked size allows.
    auto reference =
        decode_with_convert(folder / "p.jpg", fmt::format("-define jpeg:size={}x{}", 1001 / denominator, 603 / denominator));
    ASSERT_TRUE(reference.has_value());
    ASSERT_EQ(reference->width, size.width);
    EXPECT_LE(largest_difference(reduced->pixels, reference->rgba), 3);
  }
  auto other = transform->copy_pixels_at(PictureSize{300, 200});
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error(), failure_code_from_errno(EINVAL));
}

TEST(FactoryDecoding, WebpDecodesAtAnySmallerSize) {
  TempFolder folder;
  Pixels pattern = test_pattern(400, 300, false);
  ASSERT_TRUE(write_with_convert(pattern, folder / "p.webp", "-define webp:lossless=true"));
  auto decoder = open_or_fail(folder / "p.webp");
  ASSERT_NE(decoder, nullptr);
  SourceTransform* transform = decoder->source_transform();
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(*transform->closest_size({100, 75}), (PictureSize{100, 75}));
  EXPECT_EQ(*transform->closest_size({800, 600}), (PictureSize{400, 300}));
  auto reduced = transform->copy_pixels_at({100, 75});
  ASSERT_TRUE(reduced.has_value());
  ASSERT_EQ(reduced->width, 100u);
  auto reference = decode_with_convert(folder / "p.webp", "", "-filter box -resize 100x75!");
  ASSERT_TRUE(reference.has_value());
  EXPECT_LT(mean_difference(reduced->pixels, reference->rgba), 6.0);
}

TEST(FactoryDecoding, JpegExifThumbnailIsTheFrameThumbnail) {
  TempFolder folder;
  ASSERT_TRUE(write_with_convert(test_pattern(600, 400, false), folder / "p.jpg", "-quality 90"));
  ASSERT_TRUE(write_with_convert(test_pattern(160, 107, false), folder / "thumb.jpg", "-quality 80"));
  auto plain = open_or_fail(folder / "p.jpg");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->frame_thumbnail(), nullptr) << "no EXIF block";
  auto tagged = core::run_command(fmt::format("exiftool -q -overwrite_original -Make=Test {} 2>&1",
                                              shell_quoted(folder / "p.jpg")));
  ASSERT_EQ(tagged.status, 0) << "exiftool: " << tagged.output;
  auto exif_only = open_or_fail(folder / "p.jpg");
  ASSERT_NE(exif_only, nullptr);
  EXPECT_EQ(exif_only->frame_thumbnail(), nullptr) << "EXIF without a thumbnail";
  auto embedded = core::run_command(fmt::format("exiftool -q -overwrite_original '-ThumbnailImage<={}' {} 2>&1",
                                                (folder / "thumb.jpg").string(),
                                                shell_quoted(folder / "p.jpg")));
  ASSERT_EQ(embedded.status, 0) << embedded.output;
  auto decoder = open_or_fail(folder / "p.jpg");
  ASSERT_NE(decoder, nullptr);
  auto thumbnail = decoder->frame_thumbnail();
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->size(), (PictureSize{160, 107}));
  auto pixels = thumbnail->copy_pixels();
  ASSERT_TRUE(pixels.has_value());
  auto reference = decode_with_convert(folder / "thumb.jpg");
  ASSERT_TRUE(reference.has_value());
  EXPECT_LE(largest_difference(pixels->pixels, reference->rgba), 3);
  EXPECT_EQ(decoder->preview(), nullptr);
  EXPECT_EQ(decoder->thumbnail(), nullptr);
}

TEST(FactoryDecoding, HeifThumbnailIsTheFrameThumbnail) {
  TempFolder folder;
  ASSERT_TRUE(write_with_convert(test_pattern(320, 240, false), folder / "p.png", ""));
  auto made = core::run_command(fmt::format("heif-enc -q 80 -t 96 -o {} {} 2>&1",
                                            shell_quoted(folder / "p.heic"),
                                            shell_quoted(folder / "p.png")));
  ASSERT_EQ(made.status, 0) << "heif-enc: " << made.output;
  auto decoder = open_or_fail(folder / "p.heic");
  ASSERT_NE(decoder, nullptr);
  auto thumbnail = decoder->frame_thumbnail();
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->size(), (PictureSize{96, 72}));
  auto pixels = thumbnail->copy_pixels();
  ASSERT_TRUE(pixels.has_value());
  EXPECT_EQ(pixels->width, 96u);
}

TEST(FactoryDecoding, TenBitHeifComesOutAsEightBit) {
  TempFolder folder;
  ASSERT_TRUE(write_with_convert(test_pattern(96, 64, false), folder / "p.png", "-depth 16", "PNG48:"));
  ASSERT_TRUE(run_tool(fmt::format("heif-enc -b 10 -q 90 -o {} {} >/dev/null", shell_quoted(folder / "p.heic"),
                                   shell_quoted(folder / "p.png")),
                       "libheif-examples"));
  EXPECT_EQ(core::command_output("exiftool -s3 -BitDepthLuma " + shell_quoted(folder / "p.heic")).value_or(""), "10\n")
      << "heif-enc did not write 10 bits";
  auto decoder = open_or_fail(folder / "p.heic");
  ASSERT_NE(decoder, nullptr);
  auto bitmap = decoder->decode_frame();
  ASSERT_TRUE(bitmap.has_value());
  auto reference = decode_with_convert(folder / "p.heic");
  ASSERT_TRUE(reference.has_value());
  EXPECT_LE(largest_difference(bitmap->pixels, reference->rgba), 3);
  EXPECT_LT(mean_difference(bitmap->pixels, test_pattern(96, 64, false).rgba), 3.0);
}

// A DNG made here: LibRaw develops the mosaic to about the picture it was made from,
// decodes it at half size, and gives its JPEG preview.
TEST(FactoryDecoding, RawFilesDevelopWholeOrAtHalfSizeAndGiveTheirPreview) {
  TempFolder folder;
  Pixels picture = test_pattern(240, 160, false);
  Pixels preview = test_pattern(120, 80, false);
  auto preview_jpeg = encode_picture(ContainerFormat::jpeg, preview.rgba, {120, 80}, PixelFormat::bgr24, 0.9f);
  ASSERT_TRUE(preview_jpeg.has_value());
  core::write_bytes(folder / "p.dng", make_dng(picture, 1, *preview_jpeg, 120, 80));
  auto decoder = open_or_fail(folder / "p.dng");
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->container_format(), ContainerFormat::raw);
  EXPECT_EQ(decoder->frame_size(), (PictureSize{240, 160}));
  auto developed = decoder->decode_frame();
  ASSERT_TRUE(developed.has_value());
  ASSERT_EQ((PictureSize{developed->width, developed->height}), (PictureSize{240, 160}));
  // Demosaicing, white balance and LibRaw's brightening leave the picture recognisable,
  // not equal.
  EXPECT_LT(mean_difference(developed->pixels, picture.rgba), 40.0);
  Pixels mirrored = picture;
  for (std::uint32_t y = 0; y < 160; ++y) {
    for (std::uint32_t x = 0; x < 240; ++x) std::memcpy(&mirrored.rgba[(y * 240 + x) * 4], picture.at(239 - x, y), 4);
  }
  EXPECT_GT(mean_difference(developed->pixels, mirrored.rgba), mean_difference(developed->pixels, picture.rgba));

  SourceTransform* transform = decoder->source_transform();
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(*transform->closest_size({100, 60}), (PictureSize{120, 80}));
  EXPECT_EQ(*transform->closest_size({121, 60}), (PictureSize{240, 160}));
  auto half = transform->copy_pixels_at({120, 80});
  ASSERT_TRUE(half.has_value());
  EXPECT_EQ((PictureSize{half->width, half->height}), (PictureSize{120, 80}));

  auto embedded = decoder->preview();
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->size(), (PictureSize{120, 80}));
  auto preview_pixels = embedded->copy_pixels();
  ASSERT_TRUE(preview_pixels.has_value());
  EXPECT_LT(mean_difference(preview_pixels->pixels, preview.rgba), 3.0);
}

TEST(FactoryOpening, FilesThatAreNoPictureFailWithTheirReason) {
  TempFolder folder;
  core::write_bytes(folder / "notes.txt", "just some words, nothing to see");
  core::write_bytes(folder / "empty.jpg", "");
  core::write_bytes(folder / "picture.jxl", std::string("\xFF\x0A\xFA\x7F\x01\x00", 6) + std::string(64, '\0'));
  std::filesystem::create_directory(folder / "folder.jpg");
  ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);

  EXPECT_EQ(open_picture(folder / "missing.jpg").error(), failure_code_from_errno(ENOENT));
  EXPECT_EQ(open_picture(folder / "missing.jpg").error(), 0x80070002u);
  EXPECT_EQ(open_picture(folder / "folder.jpg").error(), failure_code_from_errno(EISDIR));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(open_picture(folder / "pipe.png").error(), failure_code_from_errno(ENODEV));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "a pipe must not block";
  for (const char* name : {"notes.txt", "empty.jpg", "picture.jxl"}) {
    EXPECT_FALSE(open_picture(folder / name).has_value()) << name;
  }
}

// A TIFF under a camera RAW name that LibRaw cannot develop is still read as TIFF.
TEST(FactoryOpening, TiffUnderARawNameFallsBackToTiff) {
  TempFolder folder;
  ASSERT_TRUE(write_with_convert(test_pattern(30, 20, false), folder / "DSC_0001.nef", "", "TIFF:"));
  auto decoder = open_or_fail(folder / "DSC_0001.nef");
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->container_format(), ContainerFormat::tiff);
  EXPECT_EQ(decoder->frame_size(), (PictureSize{30, 20}));
}

// A little-endian TIFF of one 8-bit RGB strip that claims the given size.
std::string tiff_claiming(std::uint32_t width, std::uint32_t height) {
  std::string out("II*\0\x08\0\0\0", 8);
  auto put16 = [&](std::uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8); };
  auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1}, {262, 3, 2},
                           {273, 4, 134},   {277, 3, 3},      {278, 4, height}, {279, 4, 8}};
  put16(std::size(entries));
  for (const Entry& e : entries) {
    put16(e.tag), put16(e.type), put32(1), put32(e.value);
  }
  put32(0);
  out.resize(134, '\0');
  return out + std::string(8, '\x40');
}

// Pictures that claim more pixels than the budget are refused before anything is
// allocated for them: the failure is the budget's (EOVERFLOW), not the allocator's.
TEST(FactoryDecoding, PicturesAboveThePixelBudgetAreRefused) {
  TempFolder folder;
  // A baseline JPEG header of 60000 × 60000 with nothing after its first scan header.
  std::string jpeg = "\xFF\xD8";
  jpeg += std::string("\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 19);
  jpeg += std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
  core::write_bytes(folder / "huge.jpg", jpeg);
  // A PNG header of 20000 × 20000.
  std::string png("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x4E\x20\x00\x00\x4E\x20\x08\x06\x00\x00\x00", 29);
  png += std::string(4, '\0');
  core::write_bytes(folder / "huge.png", png);
  // A GIF screen of 65535 × 65535 with a one-pixel image.
  std::string gif("GIF89a\xFF\xFF\xFF\xFF\x00\x00\x00", 13);
  gif += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 16);
  core::write_bytes(folder / "huge.gif", gif);
  // A BMP header of 30000 × 30000, 24 bits a pixel, no pixels.
  std::string bmp("BM\x00\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14);
  bmp += std::string("\x28\x00\x00\x00\x30\x75\x00\x00\x30\x75\x00\x00\x01\x00\x18\x00", 16) + std::string(24, '\0');
  core::write_bytes(folder / "huge.bmp", bmp);
  // A TIFF of 100000 × 100000 RGB whose one strip is 8 bytes.
  core::write_bytes(folder / "huge.tif", tiff_claiming(100000, 100000));

  for (const char* name : {"huge.jpg", "huge.png", "huge.gif", "huge.bmp", "huge.tif"}) {
    SCOPED_TRACE(name);
    auto decoder = open_or_fail(folder / name);
    ASSERT_NE(decoder, nullptr);
    EXPECT_GT(std::uint64_t{decoder->frame_size().width} * decoder->frame_size().height, max_picture_pixels);
    auto bitmap = decoder->decode_frame();
    ASSERT_FALSE(bitmap.has_value());
    EXPECT_EQ(bitmap.error(), too_many_pixels_code());
    EXPECT_EQ(bitmap.error(), 0x8007004Bu);
  }
  // Reduced decoding counts the size it gives: 1/8 of this baseline JPEG is within the
  // budget and is decoded (it fails here for its missing scan data); a progressive
  // stream keeps the coefficients of the whole picture (10 GB here) and is refused at
  // any scale.
  auto jpeg_decoder = open_or_fail(folder / "huge.jpg");
  ASSERT_NE(jpeg_decoder, nullptr);
  EXPECT_EQ(jpeg_decoder->working_pixels({7500, 7500}), 0u);
  auto reduced = jpeg_decoder->source_transform()->copy_pixels_at({7500, 7500});
  ASSERT_FALSE(reduced.has_value());
  EXPECT_EQ(reduced.error(), kLibraryFailureCode);
  jpeg[3] = '\xC2';
  core::write_bytes(folder / "huge-progressive.jpg", jpeg);
  auto progressive = open_or_fail(folder / "huge-progressive.jpg");
  ASSERT_NE(progressive, nullptr);
  // 7500 × 7500 blocks of luma and 3750 × 3750 of each chroma, 128 bytes each.
  EXPECT_EQ(progressive->working_pixels({7500, 7500}), (56250000ull + 2 * 14062500ull) * 128 / 4);
  reduced = progressive->source_transform()->copy_pixels_at({7500, 7500});
  ASSERT_FALSE(reduced.has_value());
  EXPECT_EQ(reduced.error(), too_many_pixels_code());
}

// Damaged files of every format: cut short at many places and with bits flipped. Each
// either fails or gives a picture; none may crash, hang or give a wrong-sized bitmap.
TEST(FactoryDecoding, DamagedFilesFailOrDecodeButNeverCrash) {
  std::mt19937 random(20240617);
  TempFolder sources;
  struct Original {
    std::string name, file_name, bytes;
  };
  std::vector<Original> originals;
  for (const FormatCase& c : format_cases) {
    std::filesystem::path path = sources / c.file_name;
    ASSERT_TRUE(write_with_convert(test_pattern(67, 45, c.alpha), path, c.options, c.prefix)) << c.name;
    originals.push_back({c.name, c.file_name, core::read_bytes(path)});
  }
  Pixels preview = test_pattern(40, 30, false);
  auto preview_jpeg = encode_picture(ContainerFormat::jpeg, preview.rgba, {40, 30}, PixelFormat::bgr24, 0.9f);
  ASSERT_TRUE(preview_jpeg.has_value());
  originals.push_back({"dng", "p.dng", make_dng(test_pattern(80, 60, false), 6, *preview_jpeg, 40, 30)});

  for (const Original& original : originals) {
    SCOPED_TRACE(original.name);
    TempFolder folder;
    const std::string& bytes = original.bytes;
    std::vector<std::string> damaged;
    for (double part : {0.05, 0.2, 0.5, 0.8, 0.95}) {
      damaged.push_back(bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * part)));
    }
    damaged.push_back(bytes.substr(0, bytes.size() - 1));
    for (int flips = 0; flips < 24; ++flips) {
      std::string copy = bytes;
      int count = 1 + flips % 6;
      for (int i = 0; i < count; ++i) {
        std::size_t at = std::uniform_int_distribution<std::size_t>(0, copy.size() - 1)(random);
        copy[at] = static_cast<char>(copy[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
      }
      damaged.push_back(std::move(copy));
    }
    for (std::size_t i = 0; i < damaged.size(); ++i) {
      std::filesystem::path path = folder / (std::to_string(i) + "-" + original.file_name);
      core::write_bytes(path, damaged[i]);
      auto decoder = open_picture(path);
      if (!decoder) continue;
      PictureSize size = (*decoder)->frame_size();
      EXPECT_GE(size.width, 1u);
      EXPECT_GE(size.height, 1u);
      if (auto bitmap = (*decoder)->decode_frame()) {
        EXPECT_EQ(bitmap->pixels.size(), std::size_t{bitmap->width} * bitmap->height * 4);
      }
      if (SourceTransform* transform = (*decoder)->source_transform()) {
        if (auto closest = transform->closest_size({size.width / 2, size.height / 2})) {
          if (auto bitmap = transform->copy_pixels_at(*closest)) {
            EXPECT_EQ(bitmap->pixels.size(), std::size_t{bitmap->width} * bitmap->height * 4);
          }
        }
      }
      for (auto source : {(*decoder)->frame_thumbnail(), (*decoder)->preview(), (*decoder)->thumbnail()}) {
        if (source) (void)source->copy_pixels();
      }
    }
  }
}

}  // namespace
}  // namespace fotarium::platform::imaging
