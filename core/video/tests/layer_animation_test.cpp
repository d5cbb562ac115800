#include "core/video/layer_animation.h"

#include <gtest/gtest.h>

namespace fotarium::core::video {
namespace {

LayerAnimation animation(std::optional<std::string> in, std::optional<std::string> out, std::optional<std::string> loop) {
  LayerAnimation a;
  a.in_kind = std::move(in);
  a.out_kind = std::move(out);
  a.loop_kind = std::move(loop);
  return a;
}

TEST(LayerAnimation, InAndOutEachTakeAtMostHalfTheLayer) {
  LayerAnimation fade = animation("fade", "zoomOut", std::nullopt);
  EXPECT_EQ(layer_animation_transform(fade, 0, 10).opacity, 0);
  EXPECT_EQ(layer_animation_transform(fade, 0.6, 10), AnimationTransform{});
  EXPECT_DOUBLE_EQ(layer_animation_transform(fade, 0.3, 10).opacity, 0.5);  // halfway, ease 0.5
  AnimationTransform last = layer_animation_transform(fade, 10, 10);
  EXPECT_DOUBLE_EQ(last.scale, 0.4);
  EXPECT_DOUBLE_EQ(last.opacity, 0.4);
  // On a 1 s layer 0.6 s become 0.5 s.
  EXPECT_EQ(layer_animation_transform(fade, 0.5, 1).opacity, 1);
  EXPECT_LT(layer_animation_transform(fade, 0.49, 1).opacity, 1);
  fade.in_duration = 0;
  EXPECT_EQ(layer_animation_transform(fade, 0, 10), AnimationTransform{});
  EXPECT_EQ(layer_animation_transform(fade, 5, 0), AnimationTransform{});
  EXPECT_EQ(layer_animation_transform(std::nullopt, 0, 10), AnimationTransform{});
  EXPECT_EQ(layer_animation_transform(animation("twirl", "twirl", "twirl"), 0, 10), AnimationTransform{});
}

TEST(LayerAnimation, Loops) {
  LayerAnimation spin = animation(std::nullopt, std::nullopt, "spin");
  spin.loop_speed = 2;
  EXPECT_DOUBLE_EQ(layer_animation_transform(spin, 0.25, 10).rotation, -180);
  spin.loop_speed = -1;  // counts as 0.05
  EXPECT_DOUBLE_EQ(layer_animation_transform(spin, 1, 10).rotation, -18);
  EXPECT_NEAR(layer_animation_transform(animation(std::nullopt, std::nullopt, "pulse"), 0.5, 10).scale, 1.06, 1e-12);
  EXPECT_NEAR(layer_animation_transform(animation(std::nullopt, std::nullopt, "float"), 0.25, 10).y, 0.015, 1e-12);
  EXPECT_NEAR(layer_animation_transform(animation(std::nullopt, std::nullopt, "sway"), 0.25, 10).rotation, 4, 1e-12);
}

TEST(LayerAnimation, EachKindEnteringAndLeaving) {
  struct Case {
    const char* kind;
    bool entering;
    AnimationTransform at_full;  // amount 1
  };
  const Case cases[] = {
      {"pop", true, {0, 0, 0, 0, 1, 0}},
      {"spin", true, {0.5, 0, 0, -180, 0, 0}},
      {"spin", false, {0.5, 0, 0, 180, 0, 0}},
      {"blur", true, {1, 0, 0, 0, 0.5, 0.04}},
      {"rise", true, {1, 0, -0.08, 0, 0, 0}},
      {"rise", false, {1, 0, 0.08, 0, 0, 0}},
      {"zoomIn", true, {0.4, 0, 0, 0, 0.4, 0}},
      {"zoomIn", false, {1.6, 0, 0, 0, 0.4, 0}},
      {"bounce", true, {1, 0, 0.25, 0, 0, 0}},
      {"slideUp", true, {1, 0, -1, 0, 1, 0}},
      {"slideUp", false, {1, 0, 1, 0, 1, 0}},
      {"slideDown", true, {1, 0, 1, 0, 1, 0}},
      {"slideLeft", true, {1, 1, 0, 0, 1, 0}},
      {"slideRight", true, {1, -1, 0, 0, 1, 0}},
      {"slideRight", false, {1, 1, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    AnimationTransform t;
    apply_layer_animation(c.kind, 1.7, c.entering, t);  // held at 1
    EXPECT_NEAR(t.scale, c.at_full.scale, 1e-12) << c.kind;
    EXPECT_NEAR(t.x, c.at_full.x, 1e-12) << c.kind;
    EXPECT_NEAR(t.y, c.at_full.y, 1e-12) << c.kind;
    EXPECT_NEAR(t.rotation, c.at_full.rotation, 1e-12) << c.kind;
    EXPECT_NEAR(t.opacity, c.at_full.opacity, 1e-12) << c.kind;
    EXPECT_NEAR(t.blur, c.at_full.blur, 1e-12) << c.kind;
  }
  // "pop" grows to 112 % at 70 % of the way in.
  AnimationTransform pop;
  apply_layer_animation("pop", 0.3, true, pop);
  EXPECT_NEAR(pop.scale, 1.12, 1e-12);
}

}  // namespace
}  // namespace fotarium::core::video
