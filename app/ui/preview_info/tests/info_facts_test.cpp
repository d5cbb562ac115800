// The information panel's texts for a table of files and cached details, under a fixed
// time zone, with times worked out by the C library.
#include "app/ui/preview_info/info_facts.h"

#include <gtest/gtest.h>

#include <limits>

#include "testing/time_zone.h"

namespace fotarium::app {
namespace {

using core::calendar_ms;

struct Case {
  const char* what;
  core::MediaFile file;
  std::optional<FileDetails> details;
  std::optional<std::string> place;
  InfoFacts expected;
};

core::MediaFile media(const char* path, core::MediaKind kind, std::uint64_t size) {
  core::MediaFile file;
  file.path = path;
  file.name = std::string(path).substr(std::string(path).rfind('/') + 1);
  file.extension = file.name.substr(file.name.rfind('.'));
  file.kind = kind;
  file.size = size;
  file.modified = calendar_ms(2024, 3, 1, 9, 0);  // 11:00 in Sofia
  return file;
}

std::vector<Case> cases() {
  std::vector<Case> all;
  {
    Case c{"photo with position and capture offset", media("/photos/trip/IMG_1.jpg", core::MediaKind::Image, 2'400'000),
           FileDetails{}, "Sofia", {}};
    c.file.width = 4000;
    c.file.height = 3000;
    c.file.captured = calendar_ms(2024, 6, 15, 14, 30);  // the camera's wall clock
    c.file.gps = core::GpsPosition{42.6977, 23.3219};
    c.details->format = "JPEG";
    c.details->time_offset = "+03:00";
    c.details->modified = calendar_ms(2024, 6, 15, 12, 0);
    c.details->created = *c.details->modified + 30'000;  // too close to show
    c.details->camera = "Canon EOS R6";
    c.details->lens = "RF24-105mm F4 L IS USM";
    c.expected = {"IMG_1.jpg",
                  {{"File",
                    {{"Kind", "JPEG photo"}, {"Size", "2.4 MB"}, {"Dimensions", "4000 × 3000"}, {"Folder", "/photos/trip"}},
                    true,
                    std::nullopt},
                   {"Dates", {{"Captured", "15 Jun 2024 at 14:30 (UTC+03:00)"}, {"Modified", "15 Jun 2024 at 15:00"}}, false, std::nullopt},
                   {"Camera", {{"Camera", "Canon EOS R6"}, {"Lens", "RF24-105mm F4 L IS USM"}}, false, std::nullopt},
                   {"Location",
                    {{"Place", "Sofia"}, {"Position", "42.69770° N, 23.32190° E"}},
                    false,
                    core::GpsPosition{42.6977, 23.3219}}}};
    all.push_back(std::move(c));
  }
  {
    Case c{"video of an hour at 29.97 fps", media("/v/clip.mp4", core::MediaKind::Video, 1'500'000),
           FileDetails{}, std::nullopt, {}};
    c.file.width = 1920;
    c.file.height = 0;  // unknown height: no dimensions
    c.file.duration = 3600;
    c.details->frame_rate = 29.97003;
    c.details->captured = calendar_ms(2024, 1, 10, 8, 0);  // UTC: 10:00 in Sofia
    c.details->time_offset = "Z";                           // no wall-clock capture time to go with it
    c.details->modified = calendar_ms(2024, 1, 10, 8, 5);
    c.details->created = calendar_ms(2024, 1, 10, 8, 3, 59);
    c.details->exposure = "1/50 s";
    c.expected = {"clip.mp4",
                  {{"File",
                    {{"Kind", "MP4 video"}, {"Size", "1.5 MB"}, {"Duration", "1:00:00"}, {"Frame Rate", "29.97 fps"},
                     {"Folder", "/v"}},
                    true,
                    std::nullopt},
                   {"Dates",
                    {{"Captured", "10 Jan 2024 at 10:00"},
                     {"Modified", "10 Jan 2024 at 10:05"},
                     {"Created", "10 Jan 2024 at 10:03"}},
                    false,
                    std::nullopt},
                   {"Camera", {{"Exposure", "1/50 s"}}, false, std::nullopt}}};
    all.push_back(std::move(c));
  }
  {
    Case c{"photo whose details are not read yet", media("/a.heic", core::MediaKind::Image, 999), std::nullopt,
           "never asked", {}};
    c.file.gps = core::GpsPosition{0, 0};
    c.file.duration = 12;  // a photo shows no duration
    c.expected = {"a.heic",
                  {{"File", {{"Kind", "HEIC photo"}, {"Size", "999 bytes"}, {"Folder", ""}}, true, std::nullopt},
                   {"Dates", {{"Captured", "Unknown"}, {"Modified", "1 Mar 2024 at 11:00"}}, false, std::nullopt}}};
    all.push_back(std::move(c));
  }
  {
    Case c{"southern photo in UTC, no place known", media("/s/b.jpg", core::MediaKind::Image, 10), FileDetails{},
           std::nullopt, {}};
    c.file.captured = calendar_ms(2023, 12, 31, 23, 59);
    c.file.gps = core::GpsPosition{-33.8, -151.2};
    c.details->time_offset = "Z";
    c.expected = {"b.jpg",
                  {{"File", {{"Kind", "JPEG photo"}, {"Size", "10 bytes"}, {"Folder", "/s"}}, true, std::nullopt},
                   {"Dates", {{"Captured", "31 Dec 2023 at 23:59 (UTC)"}, {"Modified", "1 Mar 2024 at 11:00"}}, false, std::nullopt},
                   {"Location", {{"Position", "33.80000° S, 151.20000° W"}}, false, core::GpsPosition{-33.8, -151.2}}}};
    all.push_back(std::move(c));
  }
  {
    Case c{"positions out of range show no location", media("/s/c\\d.jpg", core::MediaKind::Image, 10), std::nullopt,
           "x", {}};
    c.file.gps = core::GpsPosition{91, 10};
    c.expected = {"c\\d.jpg",
                  {{"File", {{"Kind", "JPEG photo"}, {"Size", "10 bytes"}, {"Folder", "/s"}}, true, std::nullopt},
                   {"Dates", {{"Captured", "Unknown"}, {"Modified", "1 Mar 2024 at 11:00"}}, false, std::nullopt}}};
    all.push_back(std::move(c));
  }
  return all;
}

TEST(InfoFacts, TheSectionsAndRowsForATableOfFiles) {
  core::ScopedTimeZone zone("Europe/Sofia");
  core::on_fresh_thread([] {
    for (const Case& c : cases()) {
      std::optional<std::string> place = c.place;
      InfoFacts facts = viewer_info_facts(c.file, c.details, [&](double, double) { return place; });
      ASSERT_EQ(facts.sections.size(), c.expected.sections.size()) << c.what;
      EXPECT_EQ(facts.name, c.expected.name) << c.what;
      for (std::size_t i = 0; i < facts.sections.size(); ++i) {
        EXPECT_EQ(facts.sections[i].title, c.expected.sections[i].title) << c.what;
        EXPECT_EQ(facts.sections[i].rows, c.expected.sections[i].rows) << c.what << ": " << facts.sections[i].title;
        EXPECT_EQ(facts.sections[i], c.expected.sections[i]) << c.what << ": " << facts.sections[i].title;
      }
    }
  });
}

TEST(InfoFacts, FrameRatesAndDurationsAsThePanelWritesThem) {
  const std::pair<double, const char*> rates[] = {
      {29.97003, "29.97 fps"}, {24.001, "24 fps"}, {30, "30 fps"},   {23.976, "23.98 fps"},
      {59.994, "59.99 fps"},   {59.996, "60 fps"}, {0.5, "0.5 fps"}, {119.88, "119.88 fps"},
  };
  for (const auto& [rate, text] : rates) EXPECT_EQ(frame_rate_text(rate), text) << rate;
  const std::pair<double, const char*> durations[] = {
      {59.6, "0:59"}, {245, "4:05"}, {3599.9, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"},
      {-1, "0:00"},   {std::numeric_limits<double>::infinity(), "0:00"},   {36000, "10:00:00"},
  };
  for (const auto& [seconds, text] : durations) EXPECT_EQ(duration_text(seconds), text) << seconds;
}

}  // namespace
}  // namespace fotarium::app
