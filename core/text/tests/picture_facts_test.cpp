#include "core/text/picture_facts.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PictureFactsCameraLabel, JoinsMakerAndModelUnlessTheModelNamesTheMaker) {
  struct Case {
    std::optional<std::string_view> maker;
    std::optional<std::string_view> model;
    std::optional<std::string> label;
  };
  const Case cases[] = {
      {"SONY", "ILCE-7M4", "SONY ILCE-7M4"},
      {"Apple", "iPhone 15 Pro", "Apple iPhone 15 Pro"},
      {" SONY\t", "\u3000ILCE-7M4 ", "SONY ILCE-7M4"},  // trimmed of Unicode white space
      {"Canon", "Canon EOS R5", "Canon EOS R5"},
      {"canon", "CANON EOS R5", "CANON EOS R5"},        // compared without case
      {"PENTAX", "Ricoh Pentax K-3", "Ricoh Pentax K-3"},  // the maker anywhere in the model
      {"NIKON CORPORATION", "NIKON Z 6", "NIKON Z 6"},   // the maker's first word starts the model
      {"NIKON CORPORATION", "Z 6 NIKON", "NIKON CORPORATION Z 6 NIKON"},  // first word elsewhere
      {"ÉCLAIR", "éclair ACL", "éclair ACL"},            // full Unicode lower-casing
      {"FUJIFILM", std::nullopt, "FUJIFILM"},
      {" FUJIFILM ", "  ", "FUJIFILM"},
      {std::nullopt, "X100V", "X100V"},
      {"", "", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
      {" ", "\u00A0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(camera_label(c.maker, c.model), c.label)
        << c.maker.value_or("(none)") << " / " << c.model.value_or("(none)");
  }
}

TEST(PictureFactsExposureTime, WritesSecondsOrShutterFractions) {
  struct Case {
    std::optional<double> time;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {0.0, std::nullopt},
      {-0.5, std::nullopt},
      {kInfinity, std::nullopt},
      {kNaN, std::nullopt},
      {1.0, "1 s"},
      {2.0, "2 s"},
      {30.0, "30 s"},
      {1.5, "1.5 s"},
      {0.25, "1/4 s"},
      {0.5, "1/2 s"},
      {0.004, "1/250 s"},
      {1.0 / 60, "1/60 s"},
      {0.0167, "1/60 s"},
      {1.0 / 8000, "1/8000 s"},
      {1.0 / 3, "1/3 s"},   // within 0.01 of a clean fraction
      {0.4, "0.4 s"},       // 1/2.5: no clean fraction
      {0.3, "0.3 s"},
      {0.24, "1/4 s"},      // below a quarter second always a fraction
      {0.08, "1/13 s"},     // 12.5 rounds away from zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exposure_time_text(c.time), c.text) << (c.time ? std::to_string(*c.time) : "(none)");
  }
}

TEST(PictureFactsExposureSummary, JoinsTheKnownFactsInOrder) {
  struct Case {
    std::optional<double> time;
    std::optional<double> f_number;
    std::optional<std::uint32_t> iso;
    std::optional<std::uint32_t> focal_35mm;
    std::optional<double> focal;
    std::string summary;
  };
  const Case cases[] = {
      {0.004, 2.8, 400u, 26u, 4.3, "1/250 s \u00B7 f/2.8 \u00B7 ISO 400 \u00B7 26 mm"},
      {std::nullopt, std::nullopt, 100u, std::nullopt, std::nullopt, "ISO 100"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
      {0.0, 0.0, 0u, 0u, 0.0, ""},  // zeros say nothing
      {std::nullopt, 8.0, std::nullopt, std::nullopt, std::nullopt, "f/8"},
      {std::nullopt, std::nullopt, std::nullopt, 0u, 4.3, "4.3 mm"},  // 35 mm value of 0 falls back
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 50.0, "50 mm"},
      {2.0, std::nullopt, std::nullopt, std::nullopt, 23.0, "2 s \u00B7 23 mm"},
      {-1.0, -2.8, std::nullopt, std::nullopt, -4.0, ""},
      // A zero denominator in the metadata gives infinity; it is no fact to show.
      {kInfinity, kInfinity, 200u, std::nullopt, kInfinity, "ISO 200"},
      {kNaN, kNaN, std::nullopt, std::nullopt, kNaN, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(exposure_summary(c.time, c.f_number, c.iso, c.focal_35mm, c.focal), c.summary) << c.summary;
  }
}

TEST(PictureFactsPanorama, TrustsTheProjectionTypeElseRecognisesDjiSpheres) {
  struct Case {
    std::optional<std::string_view> maker;
    std::uint32_t width;
    std::uint32_t height;
    std::optional<std::string_view> projection;
    bool gpano;
    bool panorama;
  };
  const Case cases[] = {
      {std::nullopt, 100, 100, " Equirectangular\t", false, true},
      {std::nullopt, 100, 100, "EQUIRECTANGULAR", true, true},
      {"DJI", 8000, 4000, "cylindrical", false, false},
      {"DJI", 8000, 4000, "  ", false, true},  // a blank projection type is none
      {"dji", 8192, 4096, std::nullopt, false, true},
      {"  DJI FC3582 ", 4000, 2000, std::nullopt, false, true},
      {"dji", 3998, 1999, std::nullopt, false, false},
      {"dji", 8000, 4001, std::nullopt, false, false},
      {"dji", 8192, 4096, std::nullopt, true, false},  // GPano data without a projection
      {std::nullopt, 8192, 4096, std::nullopt, false, false},
      {"", 8192, 4096, std::nullopt, false, false},
      {"Canon", 8192, 4096, std::nullopt, false, false},
      {"ADJI", 8192, 4096, std::nullopt, false, false},
      {"DJI", 0, 0, std::nullopt, false, false},
      {"DJI", 4294967294u, 2147483647u, std::nullopt, false, true},  // no overflow in 2 × height
      {"DJI", 4294967294u, 4294967295u, std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_panorama_picture(c.maker, c.width, c.height, c.projection, c.gpano), c.panorama)
        << c.maker.value_or("(none)") << " " << c.width << "x" << c.height << " "
        << c.projection.value_or("(none)") << " gpano=" << c.gpano;
  }
}

}  // namespace
}  // namespace fotarium::core
