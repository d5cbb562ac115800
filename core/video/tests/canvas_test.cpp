#include "core/video/canvas.h"

#include <numbers>

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

Canvas read(const char* text) {
  Json value = *parse_json(text);
  return canvas_from_json(&value);
}

std::string written(const Canvas& canvas) {
  std::optional<Json> json = canvas_to_json(canvas);
  return json ? json_compact_text(*json) : "none";
}

TEST(CanvasJson, ReadingAndWriting) {
  for (const char* text : {"null", "[]", "{}", R"({"blur":0.50005})"}) EXPECT_EQ(written(read(text)), "none") << text;
  EXPECT_EQ(written(canvas_from_json(nullptr)), "none");
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {
      {R"({"aspect":"9:16"})", R"({"aspect":"9:16","background":"black","blur":0.5,"color":"#202020FF"})"},
      {R"({"aspect":"original","bars":0.5})", "none"},
      {R"({"aspect":"3:2","bars":5})", "none"},
      {R"({"bars":1})", R"({"background":"black","bars":1,"blur":0.5,"color":"#202020FF"})"},
      {R"({"bars":2.39,"barsOffset":3})", R"({"background":"black","bars":2.39,"barsOffset":1,"blur":0.5,"color":"#202020FF"})"},
      {R"({"barsOffset":"1"})", "none"},
      {R"({"barsOffset":0.25})", R"({"background":"black","barsOffset":0.25,"blur":0.5,"color":"#202020FF"})"},
      {R"({"barsSurround":"black"})", "none"},
      {R"({"barsSurround":"blur","blur":1.5})", R"({"background":"black","barsSurround":"blur","blur":1,"color":"#202020FF"})"},
      {R"({"background":"color","color":"#FF0000FF","later":null})",
       R"({"background":"color","blur":0.5,"color":"#FF0000FF","later":null})"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(read(c.stored)), c.written) << c.stored;
  // A kept "background" never comes back over the field.
  Canvas canvas = read(R"({"aspect":"1:1"})");
  canvas.extra.emplace("background", "kept");
  EXPECT_EQ(written(canvas), R"({"aspect":"1:1","background":"black","blur":0.5,"color":"#202020FF"})");
}

TEST(ParseAspectRatio, OnlyTheSixShapes) {
  EXPECT_EQ(parse_aspect_ratio("16:9"), 16.0 / 9);
  EXPECT_EQ(parse_aspect_ratio("21:9"), 21.0 / 9);
  for (const char* other : {"16/9", " 16:9", "32:18", "3:2", "original", ""}) EXPECT_FALSE(parse_aspect_ratio(other)) << other;
}

TEST(CanvasBars, BandAreaAndShift) {
  Canvas canvas = read(R"({"bars":2.39,"barsOffset":0.5})");
  EXPECT_EQ(canvas_bars(canvas, 1920, 1080), (Bars{{0, 138, 1920, 803}, {0, 0, 1920, 1080}, 69}));
  canvas.bars_offset = 0;
  EXPECT_EQ(canvas_bars(canvas, 1080, 1920), (Bars{{0, 734, 1080, 452}, {0, 656, 1080, 608}, 0}));
  canvas.bars = 16.0 / 9;
  EXPECT_FALSE(canvas_bars(canvas, 1920, 1080));
  canvas.bars = 1.78;
  EXPECT_EQ(canvas_bars(canvas, 1920, 1080)->band.height, 1079);
  canvas.bars = 2.39;
  EXPECT_FALSE(canvas_bars(canvas, 1, 1080));
  EXPECT_FALSE(canvas_bars(Canvas{}, 1920, 1080));
}

ParamMap params_of(std::initializer_list<std::pair<const char*, double>> values) {
  ParamMap params;
  for (auto [name, value] : values) params[name] = Keyframed{value, {}};
  return params;
}

void expect_vector(MaskVector got, MaskVector want) {
  EXPECT_NEAR(got.first, want.first, 1e-6);
  EXPECT_NEAR(got.second, want.second, 1e-6);
}

TEST(ClipTransform, FitFillTurnAndCrops) {
  ClipPlacement fit = clip_transform_at(1920, 1080, {}, 0, 1080, 1920, false);
  expect_vector(fit.axis_x, {0.5625, 0});
  expect_vector(fit.origin, {0, 656.25});
  ClipPlacement fill = clip_transform_at(1920, 1080, {}, 0, 1080, 1920, true);
  expect_vector(fill.axis_x, {16.0 / 9, 0});
  expect_vector(fill.origin, {540 - 960 * 16.0 / 9, 0});
  ClipPlacement turned = clip_transform_at(1920, 1080, params_of({{"rotation", 90}}), 0, 1920, 1080, false);
  expect_vector(turned.axis_x, {0, -1});
  expect_vector(turned.axis_y, {1, 0});
  expect_vector(turned.origin, {420, 1500});
  ClipPlacement crops = clip_transform_at(100, 50, params_of({{"cropLeft", 0.6}, {"cropRight", 0.6}}), 0, 100, 50, false);
  EXPECT_DOUBLE_EQ(crops.crop_min.first, 49);
  EXPECT_DOUBLE_EQ(crops.crop_max.first, 51);
  EXPECT_DOUBLE_EQ(clip_transform_at(100, 50, params_of({{"cropLeft", 1}}), 0, 100, 50, false).crop_min.first, 95);
  EXPECT_DOUBLE_EQ(clip_transform_at(100, 50, params_of({{"scale", 0}}), 0, 100, 50, false).axis_x.first, 0.02);
  EXPECT_DOUBLE_EQ(clip_transform_at(100, 50, params_of({{"scale", 10}}), 0, 100, 50, false).axis_x.first, 5);
  // "x" 3 is held at 2: the centre two frame widths right of the frame's; "y" moves up.
  ClipPlacement moved = clip_transform_at(100, 50, params_of({{"x", 3}, {"y", 0.5}}), 0, 100, 50, false);
  expect_vector(moved.origin, {200, -25});
  // Keyed values are read at the time.
  ParamMap keyed;
  keyed["opacity"] = Keyframed{1, {{0, 1, Interpolation::Linear, {}}, {2, 0, Interpolation::Linear, {}}}};
  EXPECT_DOUBLE_EQ(clip_transform_at(10, 10, keyed, 1, 10, 10, false).opacity, 0.5);
}

TEST(ClipTransform, IdentityOnlyForTheUntouchedFrameSizedPicture) {
  EXPECT_TRUE(placement_is_identity(clip_transform_at(1920, 1080, {}, 0, 1920, 1080, false), 1920, 1080));
  for (auto params : {params_of({{"cropTop", 0.1}}), params_of({{"rotation", 1}}), params_of({{"x", 0.01}}),
                      params_of({{"opacity", 0.99}})}) {
    EXPECT_FALSE(placement_is_identity(clip_transform_at(1920, 1080, params, 0, 1920, 1080, false), 1920, 1080));
  }
  // A smaller picture of the frame's shape is scaled onto it exactly: still the whole frame.
  EXPECT_TRUE(placement_is_identity(clip_transform_at(1280, 720, {}, 0, 1920, 1080, false), 1920, 1080));
  EXPECT_FALSE(placement_is_identity(clip_transform_at(1440, 1080, {}, 0, 1920, 1080, false), 1920, 1080));
}

}  // namespace
}  // namespace fotarium::core::video
