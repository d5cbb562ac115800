#include "core/video/mask_shape.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"
#include "core/video/params.h"

namespace fotarium::core::video {
namespace {

std::string round_trip(const char* text) { return json_compact_text(mask_to_json(mask_from_json(*parse_json(text)))); }

TEST(MaskJson, LenientReadingAndKeptKeys) {
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {
      {R"({"shape":"star","points":[],"glow":2})", R"({"glow":2,"shape":"star"})"},
      {R"({"invert":"yes"})", R"({"shape":"circle"})"},
      {R"({"shape":"ellipse","invert":false})", R"({"shape":"ellipse"})"},
      {R"({"shape":"heart","invert":true})", R"({"invert":true,"shape":"heart"})"},
      {R"({"shape":"","points":7})", R"({"shape":""})"},
      {R"({"shape":"polygon","points":[{"x":"a"}]})", R"({"shape":"polygon"})"},
      // Points are held within -50…50; a handle needs two finite numbers.
      {R"({"shape":"polygon","points":[{"x":75,"y":"a"},{"x":75,"y":-3},{"x":0,"y":0,"in":[1]},{"x":2.0,"y":0.5,"out":[0.3,-0.2,9],"tag":1}]})",
       R"({"points":[{"x":50,"y":-3},{"x":0,"y":0},{"out":[0.3,-0.2],"tag":1,"x":2,"y":0.5}],"shape":"polygon"})"},
      {R"({"shape":"spiral","later":{"a":null}})", R"({"later":{"a":null},"shape":"spiral"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.stored), c.written) << c.stored;
  Mask mask = mask_from_json(*parse_json(R"({"shape":"polygon","points":[{"x":0,"y":0},{"x":1,"y":1,"in":[0.1,0.2]}]})"));
  ASSERT_TRUE(mask.points);
  EXPECT_EQ(mask.points->at(1).in_handle, MaskVector(0.1, 0.2));
  EXPECT_FALSE(mask.points->at(0).in_handle);
}

TEST(WindowMaskGeometry, SizesFollowThePictureOrItsShorterSide) {
  ValueMap values = {{"mask.width", 0.4}, {"mask.height", 0.4}, {"mask.x", 0.25}, {"mask.softOut", 0.05}};
  MaskValueLookup lookup = [&](std::string_view key) -> std::optional<double> {
    auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional(it->second);
  };
  Mask circle;
  circle.shape = "circle";
  std::optional<MaskGeometry> round = window_mask_geometry(circle, 1920, 1080, lookup);
  ASSERT_TRUE(round);
  EXPECT_EQ(round->size, MaskVector(432, 432));
  EXPECT_EQ(round->center, MaskVector(1440, 540));
  EXPECT_DOUBLE_EQ(round->feather, 32.4);
  EXPECT_FALSE(round->soft_in);
  EXPECT_DOUBLE_EQ(*round->soft_out, 54);
  Mask ellipse;
  ellipse.shape = "ellipse";
  EXPECT_EQ(window_mask_geometry(ellipse, 1920, 1080, lookup)->size, MaskVector(768, 432));
  Mask spiral;
  spiral.shape = "spiral";
  EXPECT_FALSE(window_mask_geometry(spiral, 1920, 1080, lookup));
  // Pen points are carried only for the pen.
  Mask pen = mask_from_json(*parse_json(R"({"shape":"polygon","points":[{"x":0,"y":0},{"x":1,"y":0},{"x":0,"y":1}]})"));
  EXPECT_EQ(window_mask_geometry(pen, 100, 100, lookup)->points.size(), 3u);
}

}  // namespace
}  // namespace fotarium::core::video
