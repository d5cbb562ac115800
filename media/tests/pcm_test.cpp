// Sound decoding of tones made by sox through rate and channel changes, and the
// converter's interpolation, rounding and down-mix.
#include "media/pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include "media/runtime.h"
#include "media/tests/video_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

void make_with_sox(const std::string& arguments) {
  auto result = core::run_command("sox " + arguments + " 2>&1");
  ASSERT_EQ(result.status, 0) << arguments << "\n" << result.output;
}

// The level (RMS) of one channel and its frequency from the count of upward zero
// crossings, over the whole sound but the first and last tenth.
struct Tone {
  double rms = 0;
  double frequency = 0;
};

Tone measure(const SoundBuffer& sound, std::uint32_t rate, std::uint32_t channels, std::uint32_t channel) {
  std::size_t frames = sound.size() / channels;
  std::size_t from = frames / 10, to = frames - frames / 10;
  double energy = 0;
  std::size_t crossings = 0;
  std::optional<std::size_t> first, last;
  for (std::size_t f = from; f < to; ++f) {
    double v = sound[f * channels + channel];
    energy += v * v;
    if (f > from && sound[(f - 1) * channels + channel] < 0 && v >= 0) {
      if (!first) first = f;
      last = f;
      ++crossings;
    }
  }
  Tone tone;
  tone.rms = std::sqrt(energy / static_cast<double>(to - from));
  if (crossings > 1) tone.frequency = (crossings - 1) * static_cast<double>(rate) / static_cast<double>(*last - *first);
  return tone;
}

class DecodeSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { guard_.emplace(*media_runtime_start()); }
  std::optional<MediaRuntimeGuard> guard_;
  core::TempFolder folder_;
};

TEST_F(DecodeSoundTest, ToneKeepsFrequencyAndLevelThroughRateAndChannelChanges) {
  auto tone = folder_ / "tone.wav";
  make_with_sox("-n -r 44100 -c 1 -b 16 " + shell_quoted(tone) + " synth 2 sine 440 vol 0.5");
  auto flac = folder_ / "tone.flac";
  make_with_sox("-n -r 48000 -c 2 " + shell_quoted(flac) + " synth 2 sine 440 vol 0.5");
  const double level = 0.5 * 32767 / std::numbers::sqrt2;
  struct Ask {
    std::filesystem::path path;
    std::uint32_t rate, channels;
  };
  for (const Ask& ask : {Ask{tone, 48000, 2}, Ask{tone, 22050, 1}, Ask{tone, 8000, 1}, Ask{tone, 96000, 6},
                         Ask{flac, 44100, 1}, Ask{flac, 16000, 2}}) {
    SCOPED_TRACE(ask.path.filename().string() + " at " + std::to_string(ask.rate) + " Hz, " +
                 std::to_string(ask.channels) + " channels");
    auto sound = decode_sound(ask.path, ask.rate, ask.channels);
    ASSERT_TRUE(sound) << sound.error();
    ASSERT_EQ(sound->size() % ask.channels, 0u);
    EXPECT_NEAR(static_cast<double>(sound->size()) / ask.channels / ask.rate, 2.0, 0.01);
    Tone left = measure(*sound, ask.rate, ask.channels, 0);
    EXPECT_NEAR(left.frequency, 440.0, 1.0);
    EXPECT_NEAR(left.rms, level, level * 0.01);
    if (ask.channels > 1) {
      Tone right = measure(*sound, ask.rate, ask.channels, 1);
      EXPECT_NEAR(right.rms, level, level * 0.01);
    }
  }
}

TEST_F(DecodeSoundTest, SameFormatComesBackSampleForSample) {
  auto wav = folder_ / "noise.wav";
  make_with_sox("-n -r 48000 -c 2 -b 16 " + shell_quoted(wav) + " synth 0.5 whitenoise vol 0.3");
  auto raw = core::run_command("sox " + shell_quoted(wav) + " -t raw -e signed -b 16 -L -");
  ASSERT_EQ(raw.status, 0);
  auto sound = decode_sound(wav, 48000, 2);
  ASSERT_TRUE(sound) << sound.error();
  ASSERT_EQ(sound->size() * 2, raw.output.size());
  EXPECT_EQ(std::memcmp(sound->data(), raw.output.data(), raw.output.size()), 0);
}

TEST_F(DecodeSoundTest, RefusalsAndFilesWithoutSound) {
  auto wav = folder_ / "tone.wav";
  make_with_sox("-n -r 8000 -c 1 " + shell_quoted(wav) + " synth 0.1 sine 440");
  for (auto [rate, channels] : {std::pair{7999u, 1u}, std::pair{8000u, 0u}, std::pair{8000u, 9u}}) {
    EXPECT_EQ(decode_sound(folder_ / "missing.wav", rate, channels).error(), "The sound format asked for isn’t supported.");
  }
  EXPECT_TRUE(decode_sound(wav, 8000, 1));
  EXPECT_EQ(decode_sound(folder_ / "missing.wav", 8000, 1).error(), "This file can’t be found.");
  EXPECT_EQ(decode_sound(folder_.path(), 8000, 1).error(), "This file can’t be found.");
  std::ofstream(folder_ / "words.wav") << "no sound in here at all";
  EXPECT_EQ(decode_sound(folder_ / "words.wav", 8000, 1).error(), "This file’s sound can’t be read.");
  ASSERT_TRUE(make_with_ffmpeg("-f lavfi -i testsrc=size=32x32:duration=0.2 -c:v libx264", folder_ / "silent.mp4"));
  EXPECT_EQ(decode_sound(folder_ / "silent.mp4", 48000, 2).error(), "This file has no sound.");
  auto empty = folder_ / "empty.wav";
  make_with_sox("-n -r 8000 -c 1 " + shell_quoted(empty) + " trim 0 0");
  auto nothing = decode_sound(empty, 48000, 2);
  ASSERT_TRUE(nothing) << nothing.error();
  EXPECT_TRUE(nothing->empty());
}

TEST(PcmConverter, InterpolatesAndRepeatsTheLastFrameAtTheEnd) {
  PcmConverter converter = make_pcm_converter(1, 1, 2, 1);
  std::vector<std::int16_t> in = {100, 201};
  auto out = pcm_converter_push(converter, in);
  auto tail = pcm_converter_finish(converter);
  out.insert(out.end(), tail.begin(), tail.end());
  EXPECT_EQ(out, (std::vector<std::int16_t>{100, 151, 201, 201}));  // 150.5 rounds away from zero
}

TEST(PcmConverter, PassThroughCopiesEverything) {
  PcmConverter converter = make_pcm_converter(48000, 2, 48000, 2);
  std::vector<std::int16_t> in = {1, 2, 3};  // even a half frame stays
  EXPECT_EQ(pcm_converter_push(converter, in), in);
  EXPECT_TRUE(pcm_converter_finish(converter).empty());
}

TEST(PcmConverter, ChannelMapping) {
  auto convert = [](std::uint32_t from, std::uint32_t to, std::vector<std::int16_t> frame) {
    PcmConverter converter = make_pcm_converter(8000, from, 8000, to);
    auto out = pcm_converter_push(converter, frame);
    auto tail = pcm_converter_finish(converter);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  EXPECT_EQ(convert(1, 2, {1234}), (std::vector<std::int16_t>{1234, 1234}));
  EXPECT_EQ(convert(2, 1, {1000, -3000}), (std::vector<std::int16_t>{-1000}));
  EXPECT_EQ(convert(2, 1, {-2, -3}), (std::vector<std::int16_t>{-3}));  // -2.5 rounds to -3
  auto surround = convert(6, 2, {1000, 2000, 3000, 4000, 5000, 6000});
  ASSERT_EQ(surround.size(), 2u);
  EXPECT_NEAR(surround[0], 0.5 * (1000 + 0.707 * 3000 + 0.707 * 5000), 1);
  EXPECT_NEAR(surround[1], 0.5 * (2000 + 0.707 * 3000 + 0.707 * 6000), 1);
  EXPECT_EQ(convert(2, 4, {1000, 2000}), (std::vector<std::int16_t>{500, 1000, 0, 0}));
  // Interpolating between the extremes stays within the 16-bit range.
  PcmConverter loud = make_pcm_converter(1, 1, 3, 1);
  std::vector<std::int16_t> extremes = {32767, -32768, 32767};
  auto out = pcm_converter_push(loud, extremes);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[3], -32768);
}

TEST(PcmConverter, HalfFramesAreDroppedAndNothingIsHeldBeyondOneFrame) {
  PcmConverter converter = make_pcm_converter(48000, 2, 44100, 2);
  std::vector<std::int16_t> odd(2001, 100);  // 1000 frames and half a frame
  auto out = pcm_converter_push(converter, odd);
  EXPECT_LE(converter.pending.size(), 2u * 2);
  EXPECT_EQ(out.size() % 2, 0u);
  EXPECT_EQ(out.front(), 100);
}

}  // namespace
}  // namespace fotarium::media
