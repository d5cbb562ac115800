#include "core/video/transitions.h"

#include <gtest/gtest.h>

#include "core/video/json_forms.h"

namespace fotarium::core::video {
namespace {

Transition read(const char* text) {
  Json value = *parse_json(text);
  std::optional<Transition> transition = transition_from_json(&value);
  EXPECT_TRUE(transition) << text;
  return transition.value_or(Transition{});
}

TEST(TransitionJson, DefaultsLimitsAndDirections) {
  EXPECT_EQ(json_compact_text(transition_to_json(read("{}"))), R"({"duration":0.5,"kind":"crossDissolve"})");
  struct Case {
    const char* duration;
    double read;
  };
  for (Case c : {Case{"0.123", 0.12}, Case{"0.125", 0.13}, Case{"0.04", 0.1}, Case{"7", 5}, Case{"\"1\"", 0.5}}) {
    std::string text = std::string(R"({"duration":)") + c.duration + "}";
    EXPECT_DOUBLE_EQ(read(text.c_str()).duration, c.read) << c.duration;
  }
  struct Written {
    const char* stored;
    const char* written;
  };
  for (Written w : {Written{R"({"kind":"wipe"})", R"({"direction":"left","duration":0.5,"kind":"wipe"})"},
                    Written{R"({"kind":"zoom","direction":"up"})", R"({"direction":"up","duration":0.5,"kind":"zoom"})"},
                    Written{R"({"kind":"crossDissolve","direction":"left"})", R"({"duration":0.5,"kind":"crossDissolve"})"},
                    Written{R"({"kind":"push","direction":"Up"})", R"({"direction":"left","duration":0.5,"kind":"push"})"},
                    Written{R"({"sound":"no","kind":"spin","later":1})", R"({"duration":0.5,"kind":"spin","later":1})"},
                    Written{R"({"sound":false})", R"({"duration":0.5,"kind":"crossDissolve","sound":false})"}}) {
    EXPECT_EQ(json_compact_text(transition_to_json(read(w.stored))), w.written) << w.stored;
  }
  Json array = *parse_json("[]");
  EXPECT_FALSE(transition_from_json(&array));
  EXPECT_FALSE(transition_from_json(std::optional<Json>()));
  EXPECT_EQ(transition_kind_from_name("dipToWhite"), TransitionKind::DipToWhite);
  EXPECT_FALSE(transition_kind_from_name("Zoom"));
}

Clip clip_with_transition(std::string id) {
  Clip clip;
  clip.id = std::move(id);
  clip.transition_in = *parse_json(R"({"kind":"wipe"})");
  return clip;
}

TEST(TransitionsAfterChange, OnlyClipsThatWereThereKeepTheirs) {
  std::vector<Clip> before = {clip_with_transition("a"), clip_with_transition("b"), clip_with_transition("c")};
  std::vector<Clip> after = {before[1], clip_with_transition("new"), before[2]};
  std::vector<Clip> cleared = transitions_after_change(after, before);
  EXPECT_FALSE(cleared[0].transition_in);  // now first
  EXPECT_FALSE(cleared[1].transition_in);  // not there before
  EXPECT_TRUE(cleared[2].transition_in);
  for (const Clip& clip : transitions_after_change(after, {})) EXPECT_FALSE(clip.transition_in);
}

TEST(EffectList, ReadWriteAndNewEffects) {
  Json stored = *parse_json(
      R"([{"id":"a","kind":"blur"},{"kind":"x"},{"id":3,"kind":"x"},7,{"id":"b","kind":"duotone","on":"no","options":5,"later":1},)"
      R"({"id":"c","kind":"mono","on":false,"options":{"k":"v"}}])");
  std::vector<ClipEffect> effects = effects_from_json(&stored);
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_TRUE(effects[1].on);
  EXPECT_TRUE(effects[1].options.empty());
  EXPECT_EQ(json_compact_text(*effects_to_json(effects)),
            R"([{"id":"a","kind":"blur"},{"id":"b","kind":"duotone","later":1},{"id":"c","kind":"mono","on":false,"options":{"k":"v"}}])");
  EXPECT_FALSE(effects_to_json({}));

  ClipEffect duotone = effect_new("duotone");
  EXPECT_EQ(duotone.id.size(), std::string("duotone-").size() + 6);
  EXPECT_TRUE(duotone.id.starts_with("duotone-"));
  EXPECT_EQ(json_compact_text(Json(duotone.options)), R"({"dark":"#1D2B6BFF","light":"#F4C452FF"})");
  ClipEffect unknown = effect_new("newer");
  EXPECT_TRUE(unknown.on);
  EXPECT_TRUE(unknown.options.empty());
  EXPECT_NE(effect_new("blur").id, effect_new("blur").id);
}

TEST(LayerOptions, ReadWriteAndTheBlendMode) {
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {
      {R"({"blend":"screen","mask":{"invert":true,"shape":"heart"},"motionBlur":0.5})",
       R"({"blend":"screen","mask":{"invert":true,"shape":"heart"},"motionBlur":0.5})"},
      {R"({"blend":"normal"})", "none"},
      {R"({"animation":{"inDuration":2}})", "none"},
      {R"({"animation":{"inKind":"fade"}})", R"({"animation":{"inDuration":0.6,"inKind":"fade","loopSpeed":1,"outDuration":0.6}})"},
      {R"({"animation":{"loopKind":"pulse","loopSpeed":2.5}})",
       R"({"animation":{"inDuration":0.6,"loopKind":"pulse","loopSpeed":2.5,"outDuration":0.6}})"},
      {R"({"motionBlur":1.5,"stabilize":0})", R"({"motionBlur":1})"},
      {R"({"later":"kept","blend":"add","animation":{"inKind":7}})", R"({"blend":"add","later":"kept"})"},
  };
  for (const Case& c : cases) {
    Json value = *parse_json(c.stored);
    std::optional<Json> json = layer_options_to_json(layer_options_from_json(&value));
    EXPECT_EQ(json ? json_compact_text(*json) : "none", c.written) << c.stored;
  }
  Json speed = *parse_json(R"({"animation":{"loopSpeed":"fast"}})");
  EXPECT_EQ(layer_options_from_json(&speed).animation->loop_speed, 1);
  for (auto [blend, mode] : {std::pair("colorBurn", "colorBurn"), std::pair("Multiply", "normal"), std::pair("plus", "normal")}) {
    LayerOptions options;
    options.blend = blend;
    EXPECT_EQ(layer_blend_mode(options), mode);
  }
  EXPECT_EQ(layer_blend_mode(LayerOptions{}), "normal");
}

}  // namespace
}  // namespace fotarium::core::video
