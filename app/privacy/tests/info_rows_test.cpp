#include "app/privacy/info_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "testing/time_zone.h"

namespace fotarium::app::privacy {
namespace {

core::MediaFile photo(std::string_view extension) {
  core::MediaFile f;
  f.id = "f";
  f.name = "file" + std::string(extension);
  f.path = "/p/" + f.name;
  f.extension = std::string(extension);
  f.kind = core::MediaKind::Image;
  f.size = 4'200'000;
  f.modified = core::calendar_ms(2024, 3, 1, 12, 0);
  return f;
}

// The rows as "Label: value (note)" lines, Modified left out (it depends on the zone).
std::vector<std::string> lines(const std::vector<InfoRow>& rows) {
  std::vector<std::string> out;
  for (const InfoRow& r : rows) {
    if (r.label == "Modified") continue;
    out.push_back(r.label + ": " + r.value + (r.note ? " (" + *r.note + ")" : ""));
  }
  return out;
}

TEST(InfoRows, RowsForATableOfFilesAndMetadata) {
  FileDetails camera;
  camera.format = "JPEG";
  camera.camera = "NIKON Z 6";
  camera.lens = "24-70mm f/4";
  camera.exposure = "1/250 s · f/8 · ISO 100";
  FileDetails video_details;
  video_details.format = "MPEG-4";
  video_details.video = "H.264 · 29.97 fps";
  FileDetails blank;  // read, but nothing known

  struct Case {
    std::string name;
    core::MediaFile file;
    const FileDetails* details;
    bool blurry;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases;
  {
    core::MediaFile f = photo(".jpg");
    f.width = 6000;
    f.height = 4000;
    f.captured = core::calendar_ms(2024, 1, 15, 9, 5);
    f.gps = core::GpsPosition{-33.8, 151.2};
    cases.push_back({"photo with everything", f, &camera, false,
                     {"Size: 4.2 MB", "Format: JPEG", "Dimensions: 6000 × 4000",
                      "Camera: NIKON Z 6 (24-70mm f/4)", "Exposure: 1/250 s · f/8 · ISO 100",
                      "Captured: 15 Jan 2024 at 09:05", "Location: 33.80000° S, 151.20000° E"}});
  }
  {
    core::MediaFile f = photo(".heic");
    f.width = 0;
    f.height = 3000;
    f.gps = core::GpsPosition{0, 0};
    cases.push_back({"metadata not read yet", f, nullptr, false, {"Size: 4.2 MB", "Format: HEIC"}});
    cases.push_back({"metadata with an empty format", f, &blank, true,
                     {"Size: 4.2 MB", "Format: HEIC",
                      "Hint: Probably blurry (Much less sharp than the project’s other photos)"}});
  }
  for (auto [seconds, text] : std::vector<std::pair<double, std::string>>{
           {59.6, "0:59"}, {245, "4:05"}, {3600, "1:00:00"}, {3723.9, "1:02:03"}}) {
    core::MediaFile f = photo(".mp4");
    f.kind = core::MediaKind::Video;
    f.duration = seconds;
    cases.push_back({"video of " + text, f, &video_details, false,
                     {"Size: 4.2 MB", "Format: MPEG-4", "Duration: " + text, "Video: H.264 · 29.97 fps"}});
  }
  {
    core::MediaFile f = photo(".mp4");
    f.kind = core::MediaKind::Video;
    f.duration = 0;
    f.gps = core::GpsPosition{42.6977, 23.3219};
    cases.push_back({"video without length", f, &video_details, false,
                     {"Size: 4.2 MB", "Format: MPEG-4", "Video: H.264 · 29.97 fps", "Location: 42.69770° N, 23.32190° E"}});
  }
  core::on_fresh_thread([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::vector<InfoRow> rows = info_rows(c.file, c.details, c.blurry);
      EXPECT_EQ(lines(rows), c.expected);
      // Modified shows always, in its place before the hint and the location.
      auto modified = std::ranges::find(rows, std::string("Modified"), &InfoRow::label);
      ASSERT_NE(modified, rows.end());
      auto captured = std::ranges::find(rows, std::string("Captured"), &InfoRow::label);
      if (captured != rows.end()) {
        EXPECT_EQ(captured + 1, modified);
      }
    }
  });
}

TEST(InfoRows, ModifiedIsShownInLocalTime) {
  core::ScopedTimeZone zone("Europe/Sofia");
  core::on_fresh_thread([] {
    core::MediaFile f = photo(".jpg");
    f.modified = core::calendar_ms(2024, 7, 1, 21, 30);  // UTC; Sofia is 3 hours ahead in summer
    std::vector<InfoRow> rows = info_rows(f, nullptr, false);
    auto modified = std::ranges::find(rows, std::string("Modified"), &InfoRow::label);
    ASSERT_NE(modified, rows.end());
    EXPECT_EQ(modified->value, "2 Jul 2024 at 00:30");
  });
}

TEST(InfoRows, DurationsAndPositionsAtTheirEdges) {
  EXPECT_EQ(duration_text(std::numeric_limits<double>::infinity()), "0:00");
  EXPECT_EQ(duration_text(std::nan("")), "0:00");
  EXPECT_EQ(duration_text(1e300), "2562047788015215:30:07");  // stops at the largest count
  struct Place {
    double lat, lon;
    std::optional<std::string> text;
  };
  for (const Place& p : std::vector<Place>{{90, -180, "90.00000° N, 180.00000° W"},
                                           {-0.000001, 0, "0.00000° S, 0.00000° E"},
                                           {90.0001, 0, std::nullopt},
                                           {0, 180.5, std::nullopt},
                                           {std::nan(""), 1, std::nullopt},
                                           {0, 0, std::nullopt}}) {
    EXPECT_EQ(location_text(core::GpsPosition{p.lat, p.lon}), p.text) << p.lat << "," << p.lon;
  }
  EXPECT_EQ(location_text(std::nullopt), std::nullopt);
}

TEST(InfoRows, FolderOfAPathSplitsAtTheLastSlashOnly) {
  EXPECT_EQ(folder_of_path("/photos/2024/a.jpg"), "/photos/2024");
  EXPECT_EQ(folder_of_path("/photos/odd\\name.jpg"), "/photos");  // a backslash is part of a name here
  EXPECT_EQ(folder_of_path("a.jpg"), "");
}

TEST(InfoRows, UseKindsAreMatchedExactly) {
  struct Case {
    std::string kind, label;
    ui::kit::Color color;
  };
  using ui::kit::rgb;
  for (const Case& c : std::vector<Case>{{"hobby", "Hobby Gallery", rgb(224, 122, 0)},
                                         {"hobby_gallery", "Hobby Gallery", rgb(224, 122, 0)},
                                         {"sight", "Sight", rgb(0, 150, 143)},
                                         {"cleanupEvent", "Event", rgb(79, 82, 201)},
                                         {"gallery", "Gallery", rgb(30, 111, 217)},
                                         {"Gallery", "Item", rgb(110, 110, 115)},
                                         {"comment", "Comment", rgb(110, 110, 115)},
                                         {"velpora", "Velpora", rgb(46, 160, 67)},
                                         {"travelPost", "Travel Post", rgb(214, 60, 138)},
                                         {"", "Item", rgb(110, 110, 115)}}) {
    UseKind k = upload_use_kind(c.kind);
    EXPECT_EQ(k.label, c.label) << c.kind;
    EXPECT_EQ(k.color, c.color) << c.kind;
  }
}

TEST(InfoRows, ServiceTextsAndTheEarliestDeletion) {
  EXPECT_EQ(needs_place_text("velporas.com"),
            "Needs a place: its upload didn’t finish, or it’s on velporas.com but in no gallery, velpora, sight or "
            "event. Add it to one, or velporas.com deletes it.");
  EXPECT_EQ(probable_text("velporas.com"),
            "Probably the same photo: a file with this name and size is on velporas.com.");
  std::vector<std::optional<std::string>> deletes = {std::nullopt, "next week", "2025-03-10T12:00:00Z",
                                                     "2025-03-02T23:30:00-02:00", "2025-03-09T08:00:00+01:00"};
  std::optional<double> earliest = earliest_deletion(deletes);
  ASSERT_TRUE(earliest);
  EXPECT_EQ(*earliest, core::calendar_ms(2025, 3, 3, 1, 30));
  EXPECT_FALSE(earliest_deletion(std::vector<std::optional<std::string>>{std::nullopt, "2025-03-10"}));
  core::ScopedTimeZone zone("Asia/Tokyo");
  core::on_fresh_thread([&] {
    EXPECT_EQ(deletion_text("velporas.com", *earliest), "velporas.com deletes it after 3 Mar 2025.");
  });
}

TEST(InfoRows, OnlyHttpsAddressesOpen) {
  for (auto [address, opens] : std::vector<std::pair<std::string, bool>>{{"https://velporas.com/g/1", true},
                                                                         {"HTTPS://velporas.com/g/1", true},
                                                                         {"http://velporas.com/g/1", false},
                                                                         {"https://", false},
                                                                         {"javascript:alert(1)", false},
                                                                         {"file:///etc/passwd", false},
                                                                         {"https://a.com/x y", false},
                                                                         {"https://a.com/\n", false},
                                                                         {" https://a.com", false}}) {
    EXPECT_EQ(opens_as_https(address), opens) << address;
  }
  EXPECT_EQ(map_address("https://maps.example/search/", -33.8, 151.2),
            "https://maps.example/search/?api=1&query=-33.8,151.2");
}

}  // namespace
}  // namespace fotarium::app::privacy
