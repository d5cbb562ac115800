#include "media/media_metadata.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/persist/json.h"
#include "core/text/unicode.h"
#include "media/quicktime.h"
#include "media/quicktime_camera.h"
#include "media/runtime.h"
#include "media/tests/metadata_exercise.h"
#include "media/tests/mp4_fixtures.h"
#include "media/tests/quicktime_fixtures.h"
#include "platform/imaging/tests/address_space.h"
#include "platform/imaging/tests/picture_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
using platform::imaging::exiftool_write;
using platform::imaging::make_picture;
using platform::imaging::shell_quoted;

class MediaMetadataTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(guard_) << guard_.error(); }

 private:
  std::expected<MediaRuntimeGuard, std::string> guard_ = media_runtime_start();
};

// exiftool's whole reading of a file as numbers, each key named with its group
// ("IFD0:Make", "XMP-xmp:Rating", "Track1:CompressorID", ...).
core::Json exiftool_reading(const std::filesystem::path& path) {
  return platform::imaging::exiftool_reading(path, "-G1");
}

std::optional<std::string> json_text(const core::Json& reading, std::string_view key) {
  const core::Json* value = reading.find(key);
  if (value == nullptr) return std::nullopt;
  if (value->is_bool()) return value->as_bool() ? "True" : "False";
  if (!value->is_string() || value->as_string().empty()) return std::nullopt;
  return value->as_string();
}

std::optional<double> json_number(const core::Json& reading, std::string_view key) {
  const core::Json* value = reading.find(key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->as_double();
}

// exiftool writes dates as "2024:06:01 14:03:22", then any zone ("-04:00").
std::optional<std::string> iso_date(const std::optional<std::string>& exiftool_date) {
  if (!exiftool_date || exiftool_date->size() < 19) return std::nullopt;
  std::string date = exiftool_date->substr(0, 19);
  date[4] = date[7] = '-';
  date[10] = 'T';
  return date;
}

std::optional<std::string> zone_of(const std::optional<std::string>& exiftool_date) {
  if (!exiftool_date || exiftool_date->size() <= 19) return std::nullopt;
  return exiftool_date->substr(19);
}

bool has_group(const core::Json& reading, std::string_view group) {
  for (const auto& [key, value] : reading.as_object()) {
    if (key.starts_with(group)) return true;
  }
  return false;
}

// What exiftool reads from a picture, as the record our reader should give.
MediaMetadata metadata_by_exiftool(const core::Json& reading) {
  MediaMetadata expected;
  expected.camera_make = json_text(reading, "IFD0:Make");
  expected.camera_model = json_text(reading, "IFD0:Model");
  expected.lens = json_text(reading, "ExifIFD:LensModel");
  const auto positive = [&](std::string_view key) -> std::optional<double> {
    const auto number = json_number(reading, key);
    return number && *number > 0 ? number : std::nullopt;
  };
  expected.exposure_time = positive("ExifIFD:ExposureTime");
  expected.f_number = positive("ExifIFD:FNumber");
  expected.focal_length = positive("ExifIFD:FocalLength");
  expected.focal_length_in_film = positive("ExifIFD:FocalLengthIn35mmFormat");
  if (const auto iso = positive("ExifIFD:ISO")) expected.iso = static_cast<std::uint32_t>(*iso);

  const auto exif_date = json_text(reading, "ExifIFD:DateTimeOriginal");
  const auto xmp_date = json_text(reading, "XMP-exif:DateTimeOriginal");
  expected.captured = iso_date(exif_date ? exif_date : xmp_date);
  expected.offset = exif_date ? json_text(reading, "ExifIFD:OffsetTimeOriginal") : zone_of(xmp_date);

  const auto latitude = json_number(reading, "Composite:GPSLatitude");
  const auto longitude = json_number(reading, "Composite:GPSLongitude");
  if (latitude && longitude) expected.gps = core::GpsPosition{*latitude, *longitude};
  if (const auto rating = json_number(reading, "XMP-xmp:Rating")) {
    expected.rating = static_cast<std::int32_t>(std::lround(*rating));
  }
  expected.tagged = json_text(reading, "XMP-photomech:Tagged");
  expected.projection = json_text(reading, "XMP-GPano:ProjectionType");
  expected.panorama = has_group(reading, "XMP-GPano:");

  expected.orientation = static_cast<std::uint32_t>(json_number(reading, "IFD0:Orientation").value_or(1));
  const std::string size = json_text(reading, "Composite:ImageSize").value_or("");
  std::sscanf(size.c_str(), "%u %u", &expected.width, &expected.height);
  if (expected.orientation >= 5) std::swap(expected.width, expected.height);
  expected.format = json_text(reading, "File:MIMEType").value_or("");
  return expected;
}

// Our format label and exiftool's media type name the same format ("WebP", "image/webp").
bool same_format(std::string_view label, std::string_view media_type) {
  return core::equals_ignoring_ascii_case("image/" + std::string(label), media_type);
}

void expect_same_metadata(const MediaMetadata& ours, const MediaMetadata& theirs) {
  if (theirs.format.starts_with("image/")) {
    EXPECT_TRUE(same_format(ours.format, theirs.format)) << ours.format << " / " << theirs.format;
  } else {
    EXPECT_EQ(ours.format, theirs.format);
  }
  EXPECT_EQ(ours.camera_make, theirs.camera_make);
  EXPECT_EQ(ours.camera_model, theirs.camera_model);
  EXPECT_EQ(ours.lens, theirs.lens);
  const auto near = [](std::optional<double> a, std::optional<double> b, const char* what) {
    ASSERT_EQ(a.has_value(), b.has_value()) << what;
    if (a) {
      EXPECT_NEAR(*a, *b, 1e-9) << what;
    }
  };
  near(ours.exposure_time, theirs.exposure_time, "exposure time");
  near(ours.f_number, theirs.f_number, "f-number");
  near(ours.focal_length, theirs.focal_length, "focal length");
  near(ours.focal_length_in_film, theirs.focal_length_in_film, "focal length on film");
  EXPECT_EQ(ours.iso, theirs.iso);
  EXPECT_EQ(ours.captured, theirs.captured);
  EXPECT_EQ(ours.offset, theirs.offset);
  ASSERT_EQ(ours.gps.has_value(), theirs.gps.has_value());
  if (ours.gps) {
    EXPECT_NEAR(ours.gps->latitude, theirs.gps->latitude, 1e-9);
    EXPECT_NEAR(ours.gps->longitude, theirs.gps->longitude, 1e-9);
  }
  EXPECT_EQ(ours.rating, theirs.rating);
  EXPECT_EQ(ours.tagged, theirs.tagged);
  EXPECT_EQ(ours.projection, theirs.projection);
  EXPECT_EQ(ours.panorama, theirs.panorama);
  EXPECT_EQ(ours.orientation, theirs.orientation);
  EXPECT_EQ(ours.width, theirs.width);
  EXPECT_EQ(ours.height, theirs.height);
}

const std::string kCameraTags =
    "-Make='Canon  ' -Model='EOS R5' -LensModel='RF24-105mm F4 L IS USM' -ExposureTime=1/250 -FNumber=2.8 "
    "-ISO=400 -FocalLength=50 -FocalLengthIn35mmFormat=75 -DateTimeOriginal='2024:06:01 14:03:22' "
    "-OffsetTimeOriginal=+02:00 -GPSLatitude=48.8569 -GPSLatitudeRef=S -GPSLongitude=2.2945 -GPSLongitudeRef=W "
    "-XMP-xmp:Rating=4 -XMP-photomech:Tagged=Yes -XMP-GPano:ProjectionType=equirectangular";

TEST_F(MediaMetadataTest, ReadsWhatExiftoolReadsInEveryPictureFormat) {
  struct Case {
    const char* name;
    std::string tags;
  };
  // HEIF files turn their pictures with boxes of their own, so an EXIF orientation in
  // them is not asked; the other formats are turned by it.
  const Case cases[] = {
      {"camera.jpg", kCameraTags + " -Orientation#=6"},
      {"camera.tif", kCameraTags + " -Orientation#=6"},
      {"camera.png", kCameraTags + " -Orientation#=6"},
      {"camera.webp", kCameraTags + " -Orientation#=6"},
      {"camera.heic", kCameraTags},
      {"north-east.jpg", "-GPSLatitude=48.8569 -GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E "
                         "-Orientation#=3 -XMP-xmp:Rating=-1"},
      {"xmp-date.png", "-XMP-exif:DateTimeOriginal=2021-07-04T09:15:00-04:00 -Model=Pixel"},
      {"xmp-date.webp", "-XMP-exif:DateTimeOriginal=2021-07-04T09:15:00Z -XMP-xmp:Rating=2"},
      {"xmp-date.heic", "-XMP-exif:DateTimeOriginal=2021-07-04T09:15:00-04:00 -LensModel=Wide"},
      {"bare.jpg", ""},
      {"bare.heic", ""},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / c.name;
    ASSERT_TRUE(make_picture(path));
    if (!c.tags.empty()) {
      ASSERT_TRUE(exiftool_write(path, c.tags));
    }
    const auto ours = read_media_metadata(path);
    ASSERT_TRUE(ours) << ours.error();
    expect_same_metadata(*ours, metadata_by_exiftool(exiftool_reading(path)));
  }
}

TEST_F(MediaMetadataTest, VideosAreLeftToTheQuickTimeReaders) {
  TempFolder folder;
  for (const char* name : {"clip.mp4", "clip.mov"}) {
    SCOPED_TRACE(name);
    const auto path = folder / name;
    ASSERT_TRUE(fixtures::make_clip_with_sound(path));
    ASSERT_TRUE(fixtures::exiftool_write(path, "-Keys:Make=Acme -Keys:Model=X100 "
                                               "'-Keys:CreationDate=2021:06:01 10:00:00+02:00' "
                                               "'-Keys:GPSCoordinates=40.7484, -73.9857, 57'"));
    const auto ours = read_media_metadata(path);
    ASSERT_FALSE(ours);
    EXPECT_EQ(ours.error(), "This file can’t be read as a picture.");

    // What the catalogue reads of a video instead, against exiftool's reading.
    const core::Json theirs = exiftool_reading(path);
    const auto exiftool_date = json_text(theirs, "Keys:CreationDate");
    EXPECT_EQ(read_creation_date(path), iso_date(exiftool_date));
    const auto capture_text = read_capture_date_text(path);
    ASSERT_TRUE(capture_text);
    const auto zone = offset_from_date_text(*capture_text);
    ASSERT_TRUE(zone && exiftool_date);
    EXPECT_EQ(core::replace_all(*zone, ":", ""), core::replace_all(*zone_of(exiftool_date), ":", ""));
    const auto location = read_location_text(path);
    ASSERT_TRUE(location);
    const auto position = parse_iso6709(*location);
    ASSERT_TRUE(position) << *location;
    EXPECT_NEAR(position->latitude, json_number(theirs, "Composite:GPSLatitude").value_or(NAN), 1e-9);
    EXPECT_NEAR(position->longitude, json_number(theirs, "Composite:GPSLongitude").value_or(NAN), 1e-9);
    const auto camera = read_quicktime_camera(path);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->summary.starts_with(*json_text(theirs, "Keys:Make") + " · " +
                                            *json_text(theirs, "Keys:Model") + " · "))
        << camera->summary;

    // The sample entries exiftool names for the picture and the sound track.
    const auto index = mp4_read_index(path);
    ASSERT_TRUE(index) << index.error();
    ASSERT_EQ(index->tracks.size(), 2u);
    EXPECT_EQ(track_sample_entry_code(index->tracks[0]).view(), json_text(theirs, "Track1:CompressorID"));
    EXPECT_EQ(track_sample_entry_code(index->tracks[1]).view(), json_text(theirs, "Track2:AudioFormat"));
  }
}

TEST_F(MediaMetadataTest, SkipsValuesThatSayNothing) {
  struct Case {
    const char* name;
    const char* tags;
    MediaMetadata expected;
  };
  const auto with = [](auto set) {
    MediaMetadata m;
    m.format = "JPEG";
    m.width = 64;
    m.height = 48;
    set(m);
    return m;
  };
  const Case cases[] = {
      {"blank make, zero exposure and film focal length",
       "-Make='   ' -Model='X-T5   ' -ExposureTime=0 -FocalLengthIn35mmFormat=0 -FNumber=28/10",
       with([](MediaMetadata& m) {
         m.camera_model = "X-T5";
         m.f_number = 2.8;
       })},
      {"a date of zeros gives way to the digitized date; a blank zone to the next",
       "'-DateTimeOriginal#=0000:00:00 00:00:00' '-CreateDate=2023:12:24 18:00:05' '-OffsetTimeOriginal#=   ' "
       "'-OffsetTime#=Z'",
       with([](MediaMetadata& m) {
         m.captured = "2023-12-24T18:00:05";
         m.offset = "Z";
       })},
      {"the date of the first directory, zone from the XMP date",
       "'-ModifyDate=2022:02:03 04:05:06' '-XMP-exif:DateTimeOriginal=2022-02-03T04:05:06.25+05:30'",
       with([](MediaMetadata& m) {
         m.captured = "2022-02-03T04:05:06";
         m.offset = "+05:30";
       })},
      {"GPS references in lower case",
       "-GPSLatitude=48.5 -GPSLatitudeRef#=s -GPSLongitude=2.25 -GPSLongitudeRef#=w",
       with([](MediaMetadata& m) { m.gps = core::GpsPosition{-48.5, -2.25}; })},
      {"GPS without references stays north and east", "-GPSLatitude=10.5 -GPSLongitude=20.25",
       with([](MediaMetadata& m) { m.gps = core::GpsPosition{10.5, 20.25}; })},
      {"GPS at 0, 0", "-GPSLatitude=0 -GPSLatitudeRef=N -GPSLongitude=0 -GPSLongitudeRef=E", with([](auto&) {})},
      {"a latitude of 91 degrees", "-GPSLatitude#=91 -GPSLatitudeRef=N -GPSLongitude=2 -GPSLongitudeRef=E",
       with([](auto&) {})},
      {"only a latitude", "-GPSLatitude=10 -GPSLatitudeRef=N", with([](auto&) {})},
      {"a rating of 5.4 is 5", "-XMP-xmp:Rating=5.4", with([](MediaMetadata& m) { m.rating = 5; })},
      {"a rating of 6 is dropped", "-XMP-xmp:Rating=6", with([](auto&) {})},
      {"a rating of -1 is rejected", "-XMP-xmp:Rating=-1", with([](MediaMetadata& m) { m.rating = -1; })},
      {"blank XMP marks", "'-XMP-GPano:ProjectionType=  ' '-XMP-photomech:Tagged=  '",
       with([](MediaMetadata& m) { m.panorama = true; })},
  };
  TempFolder folder;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / ("case" + std::to_string(n++) + ".jpg");
    ASSERT_TRUE(make_picture(path));
    ASSERT_TRUE(exiftool_write(path, c.tags));
    const auto ours = read_media_metadata(path);
    ASSERT_TRUE(ours) << ours.error();
    expect_same_metadata(*ours, c.expected);
  }
}

// A JPEG padded to `length` bytes with an XMP packet written at `packet_at`: bytes after
// the end of a JPEG are no part of its picture, so only a raw search can find it.
std::filesystem::path padded_jpeg(const TempFolder& folder, std::string_view name, std::size_t length,
                                  std::size_t packet_at, std::string_view packet) {
  const auto path = folder / name;
  EXPECT_TRUE(make_picture(path));
  std::string bytes = core::read_bytes(path);
  EXPECT_LE(bytes.size(), packet_at);
  bytes.resize(length, ' ');
  bytes.replace(packet_at, packet.size(), packet);
  core::write_bytes(path, bytes);
  return path;
}

TEST_F(MediaMetadataTest, FindsAPacketInTheHeadOrTheTailOfTheFile) {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description xmp:Rating='3' "
      "photomechanic:Tagged=' Yes ' xmlns:GPano='http://ns.google.com/photos/1.0/panorama/'>"
      "<exif:DateTimeOriginal>2021-07-04T09:15:00-04:00</exif:DateTimeOriginal>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  constexpr std::size_t MiB = 1024 * 1024;
  struct Case {
    const char* name;
    std::size_t length;
    std::size_t packet_at;
    bool found;
  };
  const Case cases[] = {
      {"head.jpg", 3 * MiB, 64 * 1024, true},
      {"head-end.jpg", 3 * MiB, 2 * MiB - packet.size(), true},
      {"tail.jpg", 3 * MiB, 3 * MiB - 100 * 1024, true},
      {"between.jpg", 3 * MiB, 2 * MiB + MiB / 5, false},
      {"small-tail.jpg", 2 * MiB + 1000, 2 * MiB + 100, true},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = padded_jpeg(folder, c.name, c.length, c.packet_at, packet);
    const auto ours = read_media_metadata(path);
    ASSERT_TRUE(ours) << ours.error();
    if (!c.found) {
      EXPECT_EQ(ours->rating, std::nullopt);
      EXPECT_EQ(ours->captured, std::nullopt);
      EXPECT_FALSE(ours->panorama);
      continue;
    }
    EXPECT_EQ(ours->rating, 3);
    EXPECT_EQ(ours->tagged, "Yes");
    EXPECT_TRUE(ours->panorama);
    EXPECT_EQ(ours->captured, "2021-07-04T09:15:00");
    EXPECT_EQ(ours->offset, "-04:00");
  }
}

TEST_F(MediaMetadataTest, ThePacketsRatingOutranksTheQueriedOne) {
  TempFolder folder;
  const auto path = folder / "two-ratings.jpg";
  ASSERT_TRUE(make_picture(path));
  // The XMP parser skips the comment; the raw search reads the first rating it meets.
  const std::string packet =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
      "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><!-- xmp:Rating='4' -->"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Rating>3</xmp:Rating>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
  const auto xmp = folder / "two-ratings.xmp";
  core::write_bytes(xmp, packet);
  ASSERT_TRUE(exiftool_write(path, "'-xmp<=" + xmp.string() + "'"));
  ASSERT_EQ(json_number(exiftool_reading(path), "XMP-xmp:Rating"), 3.0);
  const auto ours = read_media_metadata(path);
  ASSERT_TRUE(ours) << ours.error();
  EXPECT_EQ(ours->rating, 4);
}

TEST_F(MediaMetadataTest, LabelsTheFormatByContainerAndExtension) {
  TempFolder folder;
  const auto heic = folder / "source.heic";
  const auto tiff = folder / "source.tif";
  ASSERT_TRUE(make_picture(heic));
  ASSERT_TRUE(make_picture(tiff));
  struct Case {
    const char* name;
    std::filesystem::path source;
    const char* format;
  };
  const Case cases[] = {
      {"photo.HIF", heic, "HEIF"},   {"photo.heif", heic, "HEIF"}, {"photo.hif", heic, "HEIF"},
      {"photo.avif", heic, "AVIF"},  {"photo.HEIC", heic, "HEIC"}, {"photo", heic, "HEIC"},
      {".heic", heic, "HEIC"},       {"scan.tif", tiff, "TIFF"},   {"scan.tiff", tiff, "TIFF"},
      {"scan.TIFF", tiff, "TIFF"},
  };
  for (const Case& c : cases) {
    const auto path = folder / c.name;
    std::filesystem::copy_file(c.source, path, std::filesystem::copy_options::overwrite_existing);
    const auto ours = read_media_metadata(path);
    ASSERT_TRUE(ours) << c.name << ": " << ours.error();
    EXPECT_EQ(ours->format, c.format) << c.name;
  }
  for (const char* name : {"pic.gif", "pic.bmp", "pic.png", "pic.jpg", "pic.webp"}) {
    ASSERT_TRUE(make_picture(folder / name));
    const auto ours = read_media_metadata(folder / name);
    ASSERT_TRUE(ours) << name << ": " << ours.error();
    const std::string expected = json_text(exiftool_reading(folder / name), "File:MIMEType").value_or("?");
    EXPECT_TRUE(same_format(ours->format, expected)) << ours->format << " / " << expected;
  }
}

TEST_F(MediaMetadataTest, FailsOnlyWhenThePictureCannotBeOpened) {
  TempFolder folder;
  core::write_bytes(folder / "notes.txt", "not a picture");
  EXPECT_EQ(read_media_metadata(folder / "notes.txt").error(), "This file can’t be read as a picture.");
  EXPECT_EQ(read_media_metadata(folder / "missing.jpg").error(), "This file can’t be found.");

  // A picture the metadata layer cannot make sense of still gives its size and format.
  const auto path = folder / "damaged-exif.jpg";
  ASSERT_TRUE(make_picture(path));
  ASSERT_TRUE(exiftool_write(path, "-Make=Canon -XMP-xmp:Rating=2"));
  std::string bytes = core::read_bytes(path);
  const std::size_t tiff = bytes.find("MM\0*", 0, 4) != std::string::npos ? bytes.find("MM\0*", 0, 4)
                                                                            : bytes.find("II*\0", 0, 4);
  ASSERT_NE(tiff, std::string::npos);
  bytes[tiff + 4] = bytes[tiff + 5] = bytes[tiff + 6] = bytes[tiff + 7] = '\xFF';  // first directory far away
  core::write_bytes(path, bytes);
  const auto ours = read_media_metadata(path);
  ASSERT_TRUE(ours) << ours.error();
  EXPECT_EQ(ours->format, "JPEG");
  EXPECT_EQ(ours->width, 64u);
  EXPECT_EQ(ours->camera_make, std::nullopt);
  EXPECT_EQ(ours->rating, 2);
}

TEST(NormalizeDateText, AcceptsTheExifAndXmpForms) {
  struct Case {
    std::string_view text;
    std::optional<std::string> date;
  };
  const Case cases[] = {
      {"2024:06:01 14:03:22", "2024-06-01T14:03:22"},
      {"2024-06-01T14:03:22+02:00", "2024-06-01T14:03:22"},
      {"  2024:06:01 14:03:22\n", "2024-06-01T14:03:22"},
      {std::string_view("2024:06:01 14:03:22\0\0", 21), "2024-06-01T14:03:22"},
      {std::string_view(" \0002024:06:01 14:03:22", 21), "2024-06-01T14:03:22"},
      {"2024/06/01-14.03.22 and more", "2024-06-01T14:03:22"},
      {"2024:06:01 14:03:2", std::nullopt},
      {"2024:06:01 14:03:2x", std::nullopt},
      {"2024:6:01 14:03:22x", std::nullopt},
      {"0000:00:00 00:00:00", std::nullopt},
      {"0000:06:01 14:03:22", std::nullopt},
      {"2024:00:01 14:03:22", std::nullopt},
      {"2024:06:00 00:00:00", "2024-06-00T00:00:00"},
      {"２０２４:06:01 14:03:22", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_date_text(c.text), c.date) << testing::PrintToString(std::string(c.text));
  }
}

TEST(OffsetFromDateText, TakesTheZoneAfterTheSeconds) {
  struct Case {
    std::string_view text;
    std::optional<std::string> zone;
  };
  const Case cases[] = {
      {"2024-06-01T14:03:22+02:00", "+02:00"},
      {"2024-06-01T14:03:22.50+02:00", "+02:00"},
      {"2024-06-01T14:03:22-0430", "-0430"},
      {"2024-06-01T14:03:22Z", "Z"},
      {"2024-06-01T14:03:22.123Z", "Z"},
      {"2024-06-01T14:03:22Z ", std::nullopt},
      {"2024-06-01T14:03:22", std::nullopt},
      {"2024-06-01T14:03:22.5", std::nullopt},
      {"2024-06-01T14:03:22 +02:00", std::nullopt},
      {"2024-06-01T14:03:2", std::nullopt},
      {"+02:00", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(offset_from_date_text(c.text), c.zone) << c.text;
  }
}

TEST(FindXmpProperty, ReadsAttributesAndElements) {
  struct Case {
    const char* name;
    std::string_view packet;
    std::vector<std::string_view> names;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"double quotes", R"(<d xmp:Rating="2"/>)", {"xmp:Rating"}, "2"},
      {"single quotes", "<d xmp:Rating='2'/>", {"xmp:Rating"}, "2"},
      {"an element", "<xmp:Rating>3</xmp:Rating>", {"xmp:Rating"}, "3"},
      {"an empty attribute", "<d xmp:Rating=''/>", {"xmp:Rating"}, ""},
      {"an empty element", "<xmp:Rating></xmp:Rating>", {"xmp:Rating"}, ""},
      {"no trimming or entity decoding", "<d a:b=' x &amp; y '/>", {"a:b"}, " x &amp; y "},
      {"the other quote inside", R"(<d a:b="it's"/>)", {"a:b"}, "it's"},
      {"inside a longer name", "<d myxmp:Rating='2'/>", {"xmp:Rating"}, std::nullopt},
      {"after an underscore", "<d _xmp:Rating='2'/>", {"xmp:Rating"}, std::nullopt},
      {"after a letter beyond ASCII", "<d éxmp:Rating='2'/>", {"xmp:Rating"}, std::nullopt},
      {"after a digit beyond ASCII", "<d ٣xmp:Rating='2'/>", {"xmp:Rating"}, std::nullopt},
      {"after a symbol beyond ASCII", "<d →xmp:Rating='2'/>", {"xmp:Rating"}, "2"},
      {"a longer name, then the real one", "<d myxmp:Rating='1' xmp:Rating='5'/>", {"xmp:Rating"}, "5"},
      {"a name with a longer ending", "<d xmp:RatingPercent='80' xmp:Rating='4'/>", {"xmp:Rating"}, "4"},
      {"no quote after =", "<d xmp:Rating=4 xmp:Rating='5'/>", {"xmp:Rating"}, "5"},
      {"no closing quote", "<d xmp:Rating='4", {"xmp:Rating"}, std::nullopt},
      {"no closing quote, then an element", "<d a:b='4 <a:b>x</a:b>", {"a:b"}, "x"},
      {"= at the very end stops every name", "<d xap:Rating='1'/> xmp:Rating=", {"xmp:Rating", "xap:Rating"},
       std::nullopt},
      {"an element without its end", "<xmp:Rating>3", {"xmp:Rating"}, std::nullopt},
      {"a closing tag is not a value", "</xmp:Rating>", {"xmp:Rating"}, std::nullopt},
      {"the first name that has a value wins", "<d xap:Rating='1' xmp:Rating='2'/>", {"xmp:Rating", "xap:Rating"},
       "2"},
      {"a later name when the first has none", "<d xap:Rating='1'/>", {"xmp:Rating", "xap:Rating"}, "1"},
      {"a name at the very start", "xmp:Rating='2'", {"xmp:Rating"}, "2"},
      {"no names", "<d xmp:Rating='2'/>", {}, std::nullopt},
      {"after a broken character", "\xE2\x82xmp:Rating='2'", {"xmp:Rating"}, "2"},
      {"after stray continuation bytes", "a\x80\x80\x80\x80xmp:Rating='2'", {"xmp:Rating"}, "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_xmp_property(c.packet, c.names), c.value) << c.name;
  }
}

TEST(TrackSampleEntryCode, ReadsTheFirstSampleEntryOfTheTrack) {
  using fixtures::container;
  using fixtures::leaf;
  using fixtures::words;
  const auto track_with = [](std::vector<Mp4Box> stbl_children) {
    Mp4Track track;
    track.trak = container("trak", {container("mdia", {container("minf", {container("stbl", stbl_children)})})});
    return track;
  };
  const Bytes avc1 = fixtures::concat({words({0, 1, 16}), fixtures::text_bytes("avc1"), words({0, 0})});
  EXPECT_EQ(track_sample_entry_code(track_with({leaf("stsd", avc1)})), FourCC("avc1"));
  EXPECT_EQ(track_sample_entry_code(track_with({leaf("stsd", Bytes(avc1.begin(), avc1.begin() + 16))})),
            FourCC("avc1"));
  EXPECT_EQ(track_sample_entry_code(track_with({leaf("stsd", Bytes(avc1.begin(), avc1.begin() + 15))})), FourCC());
  EXPECT_EQ(track_sample_entry_code(track_with({leaf("stsd", words({0, 0, 0}))})), FourCC("    "));
  EXPECT_EQ(track_sample_entry_code(track_with({leaf("stts", avc1)})), FourCC());
  EXPECT_EQ(track_sample_entry_code(Mp4Track{}), FourCC());
  // A leaf where a container belongs has no children to look in.
  Mp4Track flat;
  flat.trak = container("trak", {leaf("mdia", avc1)});
  EXPECT_EQ(track_sample_entry_code(flat), FourCC());

  TempFolder folder;
  const auto hevc = folder / "hevc.mp4";
  ASSERT_TRUE(fixtures::run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v libx265 -preset ultrafast "
                                   "-x265-params log-level=none -tag:v hvc1 " + fixtures::shell_quoted(hevc)));
  const auto index = mp4_read_index(hevc);
  ASSERT_TRUE(index) << index.error();
  ASSERT_EQ(index->tracks.size(), 1u);
  EXPECT_EQ(track_sample_entry_code(index->tracks[0]), FourCC("hvc1"));
}

// Inputs that once broke the picture metadata fuzz target (bench/fuzz), and hostile
// inputs kept beside them: each is read as the target reads it and keeps every rule,
// without allocating more than the fuzz runs allow (1 GiB).
TEST_F(MediaMetadataTest, KeptFuzzInputsKeepTheRules) {
  // The media tests' fixtures are media/tests/fixtures; the picture targets keep theirs
  // beside the imaging layer's tests.
  std::filesystem::path folder = std::filesystem::path(FOTARIUM_MEDIA_FIXTURES).parent_path().parent_path().parent_path() /
                                 "platform/imaging/tests/fixtures/picture_metadata_fuzzer";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    ++inputs;
    std::string bytes = core::read_bytes(entry.path());
    EXPECT_EQ(exercise_media_metadata(entry.path(), bytes), "");
    EXPECT_TRUE(platform::imaging::runs_within_address_space(
        1024, [&] { return exercise_media_metadata(entry.path(), bytes).empty(); }))
        << "more memory than the fuzz runs allow";
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace fotarium::media
