#include "core/video/audio_settings.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "core/video/json_forms.h"
#include "core/video/sound_fx.h"

namespace fotarium::core::video {
namespace {

std::string written(const AudioSettings& settings) {
  std::optional<Json> json = audio_settings_to_json(settings);
  return json ? json_compact_text(*json) : "none";
}

AudioSettings read(const char* text) {
  Json value = *parse_json(text);
  return audio_settings_from_json(&value);
}

TEST(AudioSettingsJson, WritesOnlyWhatIsSet) {
  EXPECT_EQ(written(AudioSettings{}), "none");
  AudioSettings detached;
  detached.detached = true;
  EXPECT_EQ(written(detached), R"({"detached":true})");
  AudioSettings fades;
  fades.fade_in = 1.5;
  fades.fade_out = 2;
  fades.fade_out_shape = FadeShape::Linear;
  EXPECT_EQ(written(fades), R"({"fadeIn":1.5,"fadeOut":2,"fadeOutShape":"linear"})");
  // Unknown members stay beside the known ones; "fx" is among them.
  EXPECT_EQ(written(read(R"({"fadeOut":0.5,"fadeOutShape":"fast","fx":{"pitch":3},"duck":{"x":1}})")),
            R"({"duck":{"x":1},"fadeOut":0.5,"fadeOutShape":"fast","fx":{"pitch":3}})");
  // Negative, text and misspelt values read as their defaults and write nothing.
  EXPECT_EQ(written(read(R"({"fadeIn":-1,"lead":"2","fadeInShape":"Linear","detached":1,"link":4})")), "none");
  EXPECT_EQ(read(R"({"link":"c1","tail":0.25})").link, "c1");
  Json not_object(3);
  EXPECT_EQ(audio_settings_from_json(&not_object), AudioSettings{});
}

TEST(AudioFadeGain, ShapesAndOverlaps) {
  AudioSettings linear;
  linear.fade_in = 1;
  linear.fade_in_shape = FadeShape::Linear;
  EXPECT_EQ(audio_fade_gain(linear, 10, 14, 10), 0);
  EXPECT_EQ(audio_fade_gain(linear, 10, 14, 10.5), 0.5);
  EXPECT_EQ(audio_fade_gain(linear, 10, 14, 11), 1);
  EXPECT_EQ(audio_fade_gain(linear, 10, 14, 13), 1);
  AudioSettings smooth;
  smooth.fade_in = 1;
  EXPECT_EQ(audio_fade_gain(smooth, 0, 4, 0.5), 0.5);
  EXPECT_DOUBLE_EQ(audio_fade_gain(smooth, 0, 4, 0.25), 0.15625);
  AudioSettings fast;
  fast.fade_in = 1;
  fast.fade_in_shape = FadeShape::Fast;
  EXPECT_DOUBLE_EQ(audio_fade_gain(fast, 0, 4, 0.5), std::sin(std::numbers::pi / 4));
  // 3 s in and 3 s out on a 4 s sound shrink to 2 s each and meet in the middle.
  AudioSettings both;
  both.fade_in = 3;
  both.fade_out = 3;
  both.fade_in_shape = both.fade_out_shape = FadeShape::Linear;
  EXPECT_EQ(audio_fade_gain(both, 0, 4, 1), 0.5);
  EXPECT_EQ(audio_fade_gain(both, 0, 4, 2), 1);
  EXPECT_EQ(audio_fade_gain(both, 0, 4, 3), 0.5);
  // Fades of 0.4 ms, and a sound that ends before it starts, do nothing.
  AudioSettings tiny;
  tiny.fade_in = tiny.fade_out = 0.0004;
  EXPECT_EQ(audio_fade_gain(tiny, 0, 4, 0.0001), 1);
  EXPECT_EQ(audio_fade_gain(both, 4, 0, 2), 1);
  EXPECT_EQ(fade_shape_label(FadeShape::Fast), "Fast (+3 dB)");
}

TEST(SoundFxJson, ClampsAndWritesNothingWhenNeutral) {
  Json stored = *parse_json(R"({"pitch":30,"pan":-3,"denoise":true,"effect":"echo","later":1})");
  SoundFx fx = sound_fx_from_json(&stored);
  EXPECT_EQ(fx.pitch, 12);
  EXPECT_EQ(fx.pan, -1);
  EXPECT_EQ(fx.denoise, 0);
  EXPECT_EQ(json_compact_text(*sound_fx_to_json(fx)), R"({"effect":"echo","later":1,"pan":-1,"pitch":12})");
  SoundFx quiet;
  quiet.pitch = 0.005;
  quiet.denoise = 0.009;
  quiet.pan = -0.004;
  EXPECT_FALSE(sound_fx_to_json(quiet));
  quiet.extra.emplace("x", 1);
  EXPECT_EQ(json_compact_text(*sound_fx_to_json(quiet)), R"({"x":1})");
}

}  // namespace
}  // namespace fotarium::core::video
