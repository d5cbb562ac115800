#include "media/metadata_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/persist/json.h"
#include "platform/imaging/tests/picture_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using platform::imaging::exiftool_write;
using platform::imaging::make_picture;
using platform::imaging::open_picture_metadata;
using platform::imaging::pack_rational;
using platform::imaging::pack_signed_rational;
using platform::imaging::PictureMetadata;
using platform::imaging::shell_quoted;
using Kind = MetadataValue::Kind;

// What exiftool reads from the file, as numbers (-n), for the tags the queries below ask.
core::Json exiftool_reading(const std::filesystem::path& path) {
  const std::string tags =
      "-EXIF:Make -EXIF:Model -EXIF:LensModel -EXIF:ExposureTime -EXIF:FNumber -EXIF:ISO -EXIF:FocalLength "
      "-EXIF:FocalLengthIn35mmFormat -EXIF:ModifyDate -EXIF:DateTimeOriginal -EXIF:CreateDate -EXIF:OffsetTime "
      "-EXIF:OffsetTimeOriginal -EXIF:GPSLatitudeRef -EXIF:GPSLatitude -EXIF:GPSLongitudeRef -EXIF:GPSLongitude "
      "-XMP:Rating -EXIF:Orientation";
  return platform::imaging::exiftool_reading(path, tags);
}

std::string json_text(const core::Json& reading, std::string_view key) {
  const core::Json* value = reading.find(key);
  if (value == nullptr) return "(missing " + std::string(key) + ")";
  return value->is_string() ? value->as_string() : "(not a text)";
}

double json_number(const core::Json& reading, std::string_view key) {
  const core::Json* value = reading.find(key);
  return value != nullptr && value->is_number() ? value->as_double() : std::nan("");
}

// Degrees from a GPS list of three rationals, as a photo reader combines them.
double degrees(const MetadataValue& value) {
  if (value.kind != Kind::UnsignedList || value.unsigned_list.size() != 3) return std::nan("");
  double total = 0;
  double unit = 1;
  for (std::uint64_t packed : value.unsigned_list) {
    total += value_as_float(MetadataValue::of_unsigned_list({packed})).value_or(0) / unit;
    unit *= 60;
  }
  return total;
}

TEST(MetadataQueries, ReadWhatExiftoolReads) {
  const std::string tags =
      "-Make='Canon  ' -Model='EOS R5' -LensModel='RF24-105mm F4 L IS USM' -ExposureTime=1/250 -FNumber=2.8 "
      "-ISO=400 -FocalLength=50 -FocalLengthIn35mmFormat=75 -ModifyDate='2024:06:02 10:00:00' "
      "-DateTimeOriginal='2024:06:01 14:03:22' -CreateDate='2024:06:01 14:03:23' -OffsetTimeOriginal=+02:00 "
      "-OffsetTime=-05:30 -GPSLatitude=48.85690 -GPSLatitudeRef=S -GPSLongitude=2.29450 -GPSLongitudeRef=W "
      "-XMP-xmp:Rating=3 -Orientation#=6";
  TempFolder folder;
  for (std::string_view name : {"photo.jpg", "photo.tif", "photo.png", "photo.webp", "photo.heic"}) {
    SCOPED_TRACE(name);
    const auto path = folder / name;
    ASSERT_TRUE(make_picture(path));
    ASSERT_TRUE(exiftool_write(path, tags));
    const core::Json expected = exiftool_reading(path);
    const PictureMetadata reader = open_picture_metadata(path);

    EXPECT_EQ(value_text(query_ifd_tag(reader, 271, "System.Photo.CameraManufacturer")), json_text(expected, "Make"));
    EXPECT_EQ(value_text(query_ifd_tag(reader, 272, "System.Photo.CameraModel")), json_text(expected, "Model"));
    EXPECT_EQ(value_text(query_exif_tag(reader, 42036, "System.Photo.LensModel")), json_text(expected, "LensModel"));
    EXPECT_EQ(value_text(query_ifd_tag(reader, 306, "System.Photo.DateTaken")), json_text(expected, "ModifyDate"));
    EXPECT_EQ(value_text(query_exif_tag(reader, 36867, "")), json_text(expected, "DateTimeOriginal"));
    EXPECT_EQ(value_text(query_exif_tag(reader, 36868, "")), json_text(expected, "CreateDate"));
    EXPECT_EQ(value_text(query_exif_tag(reader, 36881, "")), json_text(expected, "OffsetTimeOriginal"));
    EXPECT_EQ(value_text(query_exif_tag(reader, 36880, "")), json_text(expected, "OffsetTime"));

    const auto number = [&](std::optional<MetadataValue> value) {
      return value ? value_as_float(*value).value_or(std::nan("")) : std::nan("");
    };
    EXPECT_DOUBLE_EQ(number(query_exif_tag(reader, 33434, "System.Photo.ExposureTime")),
                     json_number(expected, "ExposureTime"));
    EXPECT_DOUBLE_EQ(number(query_exif_tag(reader, 33437, "System.Photo.FNumber")), json_number(expected, "FNumber"));
    EXPECT_DOUBLE_EQ(number(query_exif_tag(reader, 37386, "System.Photo.FocalLength")),
                     json_number(expected, "FocalLength"));
    const auto iso = query_exif_tag(reader, 34855, "System.Photo.ISOSpeed");
    ASSERT_TRUE(iso.has_value());
    EXPECT_EQ(value_as_unsigned(*iso), json_number(expected, "ISO"));
    const auto film = query_exif_tag(reader, 41989, "System.Photo.FocalLengthInFilm");
    ASSERT_TRUE(film.has_value());
    EXPECT_EQ(value_as_unsigned(*film), json_number(expected, "FocalLengthIn35mmFormat"));

    EXPECT_EQ(value_text(query_gps_tag(reader, 1, "System.GPS.LatitudeRef")), json_text(expected, "GPSLatitudeRef"));
    EXPECT_EQ(value_text(query_gps_tag(reader, 3, "System.GPS.LongitudeRef")), json_text(expected, "GPSLongitudeRef"));
    const auto latitude = query_gps_tag(reader, 2, "System.GPS.Latitude");
    const auto longitude = query_gps_tag(reader, 4, "System.GPS.Longitude");
    ASSERT_TRUE(latitude && longitude);
    EXPECT_NEAR(degrees(*latitude), json_number(expected, "GPSLatitude"), 1e-9);
    EXPECT_NEAR(degrees(*longitude), json_number(expected, "GPSLongitude"), 1e-9);

    const auto rating = query_metadata(reader, "/xmp/xmp:Rating");
    ASSERT_TRUE(rating.has_value());
    EXPECT_EQ(value_as_float(*rating), json_number(expected, "Rating"));
    EXPECT_EQ(read_orientation(reader), json_number(expected, "Orientation"));
  }
}

TEST(MetadataQueries, OrientationOutOfRangeOrMissingIsUpright) {
  struct Case {
    const char* name;
    const char* tags;
    std::uint32_t orientation;
  };
  const Case cases[] = {
      {"six.jpg", "-Orientation#=6", 6},
      {"six.tif", "-Orientation#=6", 6},
      {"nine.jpg", "-Orientation#=9", 1},
      {"none.jpg", "", 1},
      {"xmp-only.png", "-XMP-tiff:Orientation#=8", 8},
      // The EXIF tag decides even when it is out of range; XMP is not asked then.
      {"nine-and-xmp.png", "-Orientation#=9 -XMP-tiff:Orientation#=3", 1},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / c.name;
    ASSERT_TRUE(make_picture(path));
    if (*c.tags != '\0') {
      ASSERT_TRUE(exiftool_write(path, c.tags));
    }
    EXPECT_EQ(read_orientation(open_picture_metadata(path)), c.orientation);
  }
  EXPECT_EQ(read_orientation(PictureMetadata()), 1u);
}

TEST(MetadataQueries, AMissingPathIsNoValue) {
  TempFolder folder;
  const auto path = folder / "bare.jpg";
  ASSERT_TRUE(make_picture(path));
  ASSERT_TRUE(exiftool_write(path, "-Make=Sony"));
  const PictureMetadata reader = open_picture_metadata(path);
  EXPECT_EQ(query_metadata(reader, "/app1/ifd/{ushort=271}"), MetadataValue::of_text("Sony"));
  EXPECT_EQ(query_ifd_tag(reader, 272, "System.Photo.CameraModel"), std::nullopt);
  EXPECT_EQ(query_exif_tag(reader, 33434, ""), std::nullopt);
  EXPECT_EQ(value_text(std::nullopt), std::nullopt);
}

TEST(MetadataValues, AsUnsigned) {
  struct Case {
    MetadataValue value;
    std::optional<std::uint64_t> expected;
  };
  const Case cases[] = {
      {MetadataValue::of_text(" +42 "), 42},
      {MetadataValue::of_text("1.5"), std::nullopt},
      {MetadataValue::of_text("-5"), std::nullopt},
      {MetadataValue::of_text("+"), std::nullopt},
      {MetadataValue::of_text("-"), std::nullopt},
      {MetadataValue::of_text(""), std::nullopt},
      {MetadataValue::of_text("18446744073709551615"), std::numeric_limits<std::uint64_t>::max()},
      {MetadataValue::of_text("18446744073709551616"), std::nullopt},
      {MetadataValue::of_float(3.9), 3},
      {MetadataValue::of_float(-0.5), std::nullopt},
      {MetadataValue::of_float(std::nan("")), std::nullopt},
      {MetadataValue::of_float(1e30), std::numeric_limits<std::uint64_t>::max()},
      {MetadataValue::of_unsigned(Kind::UnsignedRational, pack_rational(7, 2)), 4},
      {MetadataValue::of_unsigned(Kind::UnsignedRational, pack_rational(5, 0)), std::nullopt},
      {MetadataValue::of_signed(Kind::SignedRational, pack_signed_rational(-7, 2)), std::nullopt},
      {MetadataValue::of_signed(Kind::SignedRational, pack_signed_rational(-9, -2)), 5},
      {MetadataValue::of_signed(Kind::Signed, -1), std::nullopt},
      {MetadataValue::of_signed(Kind::Signed, 12), 12},
      {MetadataValue::of_unsigned(Kind::Unsigned, 65535), 65535},
      {MetadataValue::of_unsigned_list({pack_rational(28, 10)}), pack_rational(28, 10)},
      {MetadataValue::of_unsigned_list({}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_as_unsigned(c.value), c.expected) << testing::PrintToString(c.value.text) << " kind "
                                                       << static_cast<int>(c.value.kind);
  }
  MetadataValue signed_list;
  signed_list.kind = Kind::SignedList;
  signed_list.signed_list = {pack_signed_rational(1, 1)};
  EXPECT_EQ(value_as_unsigned(signed_list), std::nullopt);
}

TEST(MetadataValues, AsFloat) {
  struct Case {
    MetadataValue value;
    std::optional<double> expected;
  };
  MetadataValue signed_list;
  signed_list.kind = Kind::SignedList;
  signed_list.signed_list = {pack_signed_rational(-3, 4), pack_signed_rational(1, 1)};
  const Case cases[] = {
      {MetadataValue::of_unsigned(Kind::UnsignedRational, pack_rational(1, 0)), std::nullopt},
      {MetadataValue::of_unsigned(Kind::UnsignedRational, pack_rational(1, 250)), 0.004},
      {MetadataValue::of_unsigned(Kind::UnsignedRational, pack_rational(4294967295u, 1)), 4294967295.0},
      {MetadataValue::of_signed(Kind::SignedRational, pack_signed_rational(-1, 3)), -1.0 / 3},
      {MetadataValue::of_unsigned_list({pack_rational(28, 10), pack_rational(1, 1)}), 2.8},
      {MetadataValue::of_unsigned_list({}), std::nullopt},
      {signed_list, -0.75},
      {MetadataValue::of_text(" 5.4 "), 5.4},
      {MetadataValue::of_text("-1"), -1.0},
      {MetadataValue::of_text("+2.5"), 2.5},
      {MetadataValue::of_text("2.8 mm"), std::nullopt},
      {MetadataValue::of_text("+-1"), std::nullopt},
      {MetadataValue::of_text(""), std::nullopt},
      {MetadataValue::of_unsigned(Kind::Unsigned, 7), 7.0},
      {MetadataValue::of_signed(Kind::Signed, -7), -7.0},
      {MetadataValue::of_float(0.25), 0.25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_as_float(c.value), c.expected) << testing::PrintToString(c.value.text) << " kind "
                                                    << static_cast<int>(c.value.kind);
  }
}

TEST(MetadataValues, AsText) {
  EXPECT_EQ(value_as_text(MetadataValue::of_text("  Canon \t")), "Canon");
  EXPECT_EQ(value_as_text(MetadataValue::of_text("\u00a0Nikon\u2003")), "Nikon");
  EXPECT_EQ(value_as_text(MetadataValue::of_text("   ")), std::nullopt);
  EXPECT_EQ(value_as_text(MetadataValue::of_unsigned(Kind::Unsigned, 3)), std::nullopt);
  EXPECT_EQ(value_as_text(MetadataValue::of_float(3)), std::nullopt);
  EXPECT_EQ(value_text(MetadataValue::of_text(" x ")), "x");
}

}  // namespace
}  // namespace fotarium::media
