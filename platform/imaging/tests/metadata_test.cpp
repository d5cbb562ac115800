#include "platform/imaging/metadata.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/imaging/tests/picture_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::platform::imaging {
namespace {

using core::TempFolder;

const std::string kCameraTags =
    "-Make='Canon  ' -Model='EOS R5' -ExposureTime=1/250 -ISO=400 -GPSLatitude=48.8569 -GPSLatitudeRef=N "
    "-XMP-xmp:Rating=4";

PropertyValue scalar(PropertyKind kind) {
  PropertyValue value;
  value.kind = kind;
  return value;
}

PropertyValue text_value(PropertyKind kind, std::string text) {
  PropertyValue value = scalar(kind);
  value.text = std::move(text);
  return value;
}

PropertyValue unsigned_value(PropertyKind kind, std::vector<std::uint64_t> numbers) {
  PropertyValue value = scalar(kind);
  value.vector = numbers.size() > 1;
  value.unsigned_values = std::move(numbers);
  return value;
}

PropertyValue float_value(double number) {
  PropertyValue value = scalar(PropertyKind::Float64);
  value.float_values = {number};
  return value;
}

TEST(PictureMetadata, AnswersInTheStoredTypesUnderEachFilesRoot) {
  TempFolder folder;
  for (std::string_view name :
       {"camera.jpg", "camera.tif", "camera.png", "camera.webp", "camera.heic", "camera.avif"}) {
    SCOPED_TRACE(name);
    const auto path = folder / name;
    ASSERT_TRUE(make_picture(path));
    ASSERT_TRUE(exiftool_write(path, kCameraTags));
    const PictureMetadata metadata = open_picture_metadata(path);
    EXPECT_FALSE(metadata.empty());

    // JPEG files answer under "/app1", every other file under the bare root.
    const bool jpeg = name.ends_with(".jpg");
    const std::string root = jpeg ? "/app1/ifd" : "/ifd";
    EXPECT_EQ(metadata.query(jpeg ? "/ifd/{ushort=271}" : "/app1/ifd/{ushort=271}"), std::nullopt);

    EXPECT_EQ(metadata.query(root + "/{ushort=271}"), text_value(PropertyKind::Ascii, "Canon  "));
    EXPECT_EQ(metadata.query(root + "/exif/{ushort=34855}"), unsigned_value(PropertyKind::UInt16, {400}));
    EXPECT_EQ(metadata.query(root + "/exif/{ushort=33434}"),
              unsigned_value(PropertyKind::UnsignedRational, {pack_rational(1, 250)}));
    const auto latitude = metadata.query(root + "/gps/{ushort=2}");
    ASSERT_TRUE(latitude.has_value());
    EXPECT_EQ(latitude->kind, PropertyKind::UnsignedRational);
    EXPECT_TRUE(latitude->vector);
    ASSERT_EQ(latitude->unsigned_values.size(), 3u);
    EXPECT_EQ(latitude->unsigned_values[0], pack_rational(48, 1));
    EXPECT_EQ(metadata.query(root + "/gps/{ushort=1}"), text_value(PropertyKind::Ascii, "N"));

    // Named properties carry their own types.
    EXPECT_EQ(metadata.query("System.Photo.CameraManufacturer"), text_value(PropertyKind::Unicode, "Canon  "));
    EXPECT_EQ(metadata.query("System.Photo.ExposureTime"), float_value(0.004));
    EXPECT_EQ(metadata.query("System.Photo.ISOSpeed"), unsigned_value(PropertyKind::UInt16, {400}));
    EXPECT_EQ(metadata.query("System.GPS.Latitude"), std::nullopt);

    for (std::string_view xmp_root : {"/xmp/", "/ifd/xmp/", "/app1/xmp/"}) {
      EXPECT_EQ(metadata.query(std::string(xmp_root) + "xmp:Rating"), text_value(PropertyKind::Unicode, "4"));
    }
    // Values the file lacks and queries no reader asks.
    EXPECT_EQ(metadata.query(root + "/exif/{ushort=42036}"), std::nullopt);
    EXPECT_EQ(metadata.query(root + "/{ushort=305}"), std::nullopt);
    EXPECT_EQ(metadata.query("/xmp/dc:creator"), std::nullopt);
    EXPECT_EQ(metadata.query(""), std::nullopt);
  }
}

TEST(PictureMetadata, NamedPropertiesFallBackToXmp) {
  TempFolder folder;
  const auto path = folder / "xmp-only.png";
  ASSERT_TRUE(make_picture(path));
  ASSERT_TRUE(exiftool_write(path, "-XMP-tiff:Make=Nikon -XMP-exif:ExposureTime=1/125 -XMP-exif:FNumber=5.6 "
                                   "-XMP-exif:ISO=800 -XMP-tiff:Orientation#=8"));
  const PictureMetadata metadata = open_picture_metadata(path);
  EXPECT_EQ(metadata.query("/ifd/{ushort=271}"), std::nullopt);
  EXPECT_EQ(metadata.query("System.Photo.CameraManufacturer"), text_value(PropertyKind::Unicode, "Nikon"));
  EXPECT_EQ(metadata.query("System.Photo.ExposureTime"), float_value(0.008));
  EXPECT_EQ(metadata.query("System.Photo.FNumber"), float_value(5.6));
  EXPECT_EQ(metadata.query("System.Photo.ISOSpeed"), unsigned_value(PropertyKind::UInt16, {800}));
  EXPECT_EQ(metadata.query("System.Photo.Orientation"), unsigned_value(PropertyKind::UInt16, {8}));
  EXPECT_EQ(metadata.query("/xmp/tiff:Orientation"), text_value(PropertyKind::Unicode, "8"));
}

TEST(PictureMetadata, FilesWithoutMetadataAnswerNothing) {
  TempFolder folder;
  const auto plain = folder / "plain.png";
  ASSERT_TRUE(make_picture(plain));
  core::write_bytes(folder / "notes.txt", "not a picture");
  core::write_bytes(folder / "broken.jpg", std::string("\xff\xd8\xff\xe1\x00\x10" "Exif\0\0II*\0", 16));
  for (const auto& path : {plain, folder / "notes.txt", folder / "missing.jpg", folder / "broken.jpg", folder.path()}) {
    SCOPED_TRACE(path.filename().string());
    const PictureMetadata metadata = open_picture_metadata(path);
    EXPECT_TRUE(metadata.empty());
    EXPECT_EQ(metadata.query("/app1/ifd/{ushort=274}"), std::nullopt);
    EXPECT_EQ(metadata.query("System.Photo.Orientation"), std::nullopt);
  }
  EXPECT_EQ(PictureMetadata().query("/xmp/xmp:Rating"), std::nullopt);
}

TEST(PictureMetadata, OpensAndAnswersOnManyThreadsAtOnce) {
  TempFolder folder;
  const auto path = folder / "shared.jpg";
  ASSERT_TRUE(make_picture(path));
  ASSERT_TRUE(exiftool_write(path, kCameraTags));
  const PictureMetadata shared = open_picture_metadata(path);
  std::vector<std::jthread> threads;
  std::atomic<int> right = 0;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        const PictureMetadata own = open_picture_metadata(path);
        if (own.query("/xmp/xmp:Rating") == text_value(PropertyKind::Unicode, "4") &&
            shared.query("/app1/ifd/{ushort=272}") == text_value(PropertyKind::Ascii, "EOS R5")) {
          ++right;
        }
      }
    });
  }
  threads.clear();
  EXPECT_EQ(right, 160);
}

}  // namespace
}  // namespace fotarium::platform::imaging
