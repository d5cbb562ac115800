#include "media/video_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "media/media_types.h"
#include "media/quicktime_edit.h"
#include "media/tests/encoded_fixtures.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
namespace fs = std::filesystem;
namespace fx = fixtures;

VideoWriterSettings small_settings(bool with_sound = false) {
  VideoWriterSettings settings;
  settings.width = 64;
  settings.height = 48;
  settings.fps = 30;
  settings.bitrate = 400000;
  settings.with_sound = with_sound;
  settings.sample_rate = with_sound ? 48000 : 0;
  settings.channels = with_sound ? 2 : 0;
  settings.sound_bitrate = 128000;
  return settings;
}

std::vector<std::uint8_t> grey_frame(const VideoWriterSettings& settings, std::uint8_t level) {
  std::vector<std::uint8_t> rgba(std::size_t{settings.width} * settings.height * 4, level);
  return rgba;
}

std::vector<std::int16_t> tone(std::size_t frames, std::uint32_t channels, std::uint32_t rate) {
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    auto value = static_cast<std::int16_t>(std::lround(std::sin(2 * std::numbers::pi * 440 * i / rate) * 8000));
    for (std::uint32_t c = 0; c < channels; ++c) samples.push_back(value);
  }
  return samples;
}

TEST(VideoWriter, SettingsAreCheckedInOrderBeforeAnyFileIsTouched) {
  TempFolder folder;
  struct Case {
    std::uint32_t width, height, fps;
    bool with_sound;
    std::uint32_t rate, channels;
    const char* error;  // null: accepted
  };
  const char* size = "The video size must be even and at least 16 pixels.";
  const char* rate = "The frame rate must be above zero.";
  const char* sound = "The sound must be mono or stereo at 44.1 or 48 kHz.";
  const Case cases[] = {
      {16, 16, 1, false, 0, 0, nullptr},     {15, 16, 1, false, 0, 0, size},  {18, 17, 1, false, 0, 0, size},
      {0, 0, 0, true, 1, 9, size},           {16, 16, 0, true, 1, 9, rate},   {16, 16, 30, true, 32000, 2, sound},
      {16, 16, 30, true, 48000, 3, sound},   {16, 16, 30, true, 44100, 1, nullptr},
  };
  for (const Case& c : cases) {
    VideoWriterSettings settings = small_settings();
    settings.width = c.width;
    settings.height = c.height;
    settings.fps = c.fps;
    settings.with_sound = c.with_sound;
    settings.sample_rate = c.rate;
    settings.channels = c.channels;
    fs::path path = folder / "out.mp4";
    auto writer = video_writer_open(path, settings);
    if (c.error == nullptr) {
      EXPECT_TRUE(writer.has_value()) << c.width << "x" << c.height << ": " << writer.error();
    } else {
      ASSERT_FALSE(writer.has_value());
      EXPECT_EQ(writer.error(), c.error);
      EXPECT_FALSE(fs::exists(path));
    }
  }
  // The abandoned writers above deleted their files.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(VideoWriter, SoundRatesFramesTimesAndColoursFollowTheirRules) {
  EXPECT_EQ(aac_bytes_per_second(112000), 12000u);  // 14000 lies between: the smaller
  EXPECT_EQ(aac_bytes_per_second(128000), 16000u);
  EXPECT_EQ(aac_bytes_per_second(320000), 24000u);
  EXPECT_EQ(aac_bytes_per_second(0), 12000u);
  const std::int64_t times[] = {0, 333333, 666666, 1000000};
  const std::int64_t durations[] = {333333, 333333, 333334};
  for (std::uint64_t n = 0; n < 3; ++n) {
    UnitSpan span = unit_span(n, 1, 30);
    EXPECT_EQ(span.time, times[n]);
    EXPECT_EQ(span.duration, durations[n]);
  }
  EXPECT_EQ(unit_span(3, 1, 30).time, times[3]);
  struct Colour {
    std::uint8_t r, g, b;
    int y, u, v;
  };
  for (Colour c : {Colour{255, 255, 255, 235, 128, 128}, Colour{0, 0, 0, 16, 128, 128},
                   Colour{255, 0, 0, 63, 102, 240}}) {
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
    std::vector<std::uint8_t> nv12(4 * 4 * 3 / 2);
    rgba_to_nv12_band(rgba.data(), 4, 4, 0, 4, nv12.data());
    EXPECT_EQ(nv12[0], c.y);
    EXPECT_EQ(nv12[15], c.y);
    EXPECT_EQ(nv12[16], c.u);
    EXPECT_EQ(nv12[17], c.v);
    EXPECT_EQ(nv12[23], c.v);
  }
}

TEST(VideoWriter, AnH264FileWithSoundReadsBackAsAskedFor) {
  TempFolder folder;
  fs::path path = folder / "with sound.mp4";
  VideoWriterSettings settings = small_settings(true);
  auto opened = video_writer_open(path, settings);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  VideoWriter writer = std::move(*opened);
  EXPECT_FALSE(writer.encoder.empty());
  std::vector<std::int16_t> sound = tone(48000 * 3, 2, 48000);
  // A frame of the wrong size is refused and nothing is written.
  std::vector<std::uint8_t> frame = grey_frame(settings, 100);
  frame.push_back(0);
  auto refused = video_writer_write_frames(writer, frame);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "A frame must be 64 × 48 RGBA (12288 bytes).");
  EXPECT_EQ(writer.frames_written, 0u);
  frame.pop_back();
  // All the sound at once: after the first frame at most half a second and a frame of it
  // is written, in chunks of 4096 frames.
  writer.pending_sound = sound;
  writer.pending_sound.push_back(7);  // half a sample frame, dropped at the end
  ASSERT_TRUE(video_writer_write_frames(writer, frame).has_value());
  EXPECT_EQ(writer.sound_frames_written, 25600u);
  for (int i = 1; i < 90; ++i) {
    std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(i * 2));
    ASSERT_TRUE(video_writer_write_frames(writer, frame).has_value());
  }
  auto finished = video_writer_finish(std::move(writer));
  ASSERT_TRUE(finished.has_value()) << finished.error();
  fx::expect_our_video(path, false, "30/1", 90, 30);
  core::Json probe = fx::probe_file(path);
  const core::Json* audio = fx::probed_stream(probe, "audio");
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(fx::text_of(audio, "codec_name"), "aac");
  EXPECT_EQ(fx::text_of(audio, "profile"), "LC");
  EXPECT_EQ(fx::text_of(audio, "sample_rate"), "48000");
  EXPECT_EQ(fx::text_of(audio, "channels"), "2");
  EXPECT_NEAR(std::stod(fx::text_of(audio, "duration")), 3.0, 0.03);
}

TEST(VideoWriter, AnHevcFileReadsBackAsHevcMain) {
  TempFolder folder;
  fs::path path = folder / "hevc.mp4";
  VideoWriterSettings settings = small_settings();
  settings.hevc = true;
  settings.fps = 25;
  auto opened = video_writer_open(path, settings);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(video_writer_write_frames(*opened, grey_frame(settings, static_cast<std::uint8_t>(i))).has_value());
  }
  ASSERT_TRUE(video_writer_finish(std::move(*opened)).has_value());
  fx::expect_our_video(path, true, "25/1", 60, 25);
}

// The transcoder hands the writer fractional frame rates; 29.97 becomes 30000/1001.
TEST(VideoWriter, AFractionalFrameRateIsKeptExactly) {
  TempFolder folder;
  fs::path path = folder / "ntsc.mp4";
  auto sink = create_sink_writer(path, false);
  ASSERT_TRUE(sink.has_value());
  auto input = video_media_type(av::kVideoNv12, 32, 32);
  ASSERT_TRUE(input.has_value());
  set_bt709_colour(*input);
  auto stream = add_video_stream(**sink, *input, 32, 32, 29.97, 200000, false);
  ASSERT_TRUE(stream.has_value());
  ASSERT_TRUE((*sink)->begin_writing().has_value());
  for (std::int64_t n = 0; n < 75; ++n) {
    av::Sample sample;
    sample.time = n * 10010000 / 30000;
    sample.duration = 333667;
    auto buffer = av::create_memory_buffer(32 * 32 * 3 / 2);
    std::fill(buffer->data(), buffer->data() + 32 * 32, static_cast<std::uint8_t>(16 + n));
    std::fill(buffer->data() + 32 * 32, buffer->data() + 32 * 48, 128);
    ASSERT_TRUE(buffer->set_current_length(32 * 32 * 3 / 2).has_value());
    sample.add_buffer(buffer);
    ASSERT_TRUE((*sink)->write_sample(*stream, sample).has_value());
  }
  ASSERT_TRUE((*sink)->finalize().has_value());
  sink->reset();
  ASSERT_TRUE(move_index_to_front(path).has_value());
  fx::expect_our_video(path, false, "30000/1001", 75, 30000.0 / 1001);
}

TEST(VideoWriter, TheBitRateIsConstantAndAtLeast100000) {
  TempFolder folder;
  fs::path path = folder / "low.mp4";
  VideoWriterSettings settings = small_settings();
  settings.bitrate = 50000;
  auto opened = video_writer_open(path, settings);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  EXPECT_EQ(opened->settings.bitrate, 50000u) << "the writer keeps the caller's value";
  for (int i = 0; i < 120; ++i) {
    ASSERT_TRUE(video_writer_write_frames(*opened, grey_frame(settings, static_cast<std::uint8_t>(i))).has_value());
  }
  ASSERT_TRUE(video_writer_finish(std::move(*opened)).has_value());
  core::Json probe = fx::probe_file(path);
  EXPECT_NEAR(std::stod(fx::text_of(fx::probed_stream(probe, "video"), "bit_rate")), 100000, 10000);
}

TEST(VideoWriter, UnfinishedOrEmptyWritersLeaveNoFile) {
  TempFolder folder;
  fs::path path = folder / "gone.mp4";
  {
    auto opened = video_writer_open(path, small_settings());
    ASSERT_TRUE(opened.has_value());
    ASSERT_TRUE(video_writer_write_frames(*opened, grey_frame(small_settings(), 9)).has_value());
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path)) << "the abandoned writer deletes its file";
  auto opened = video_writer_open(path, small_settings());
  ASSERT_TRUE(opened.has_value());
  auto finished = video_writer_finish(std::move(*opened));
  ASSERT_FALSE(finished.has_value());
  EXPECT_EQ(finished.error(), "The video has no frames.");
  EXPECT_FALSE(fs::exists(path));
  // A writer that can't create its file says why, with the system's code.
  auto nowhere = video_writer_open(folder / "missing" / "x.mp4", small_settings());
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_EQ(nowhere.error(), "The video file couldn’t be created (0x80070002)");
}

TEST(VideoWriter, SoftwareOnlyWhenTheEnvironmentSaysSo) {
  core::ScopedEnv env("ZT_MEDIA_NO_HARDWARE", "");
  TempFolder folder;
  auto opened = video_writer_open(folder / "soft.mp4", small_settings());
  ASSERT_TRUE(opened.has_value()) << opened.error();
  EXPECT_NE(opened->encoder.find("libx264"), std::string::npos) << opened->encoder;
}

TEST(WriteSoundFile, WritesAacThatReadsBackAndDeletesAFailedFile) {
  TempFolder folder;
  fs::path path = folder / "voice.m4a";
  std::vector<std::int16_t> samples = tone(44100 * 2 + 123, 1, 44100);
  auto written = write_sound_file(path, samples, 44100, 1, 96000);
  ASSERT_TRUE(written.has_value()) << written.error();
  core::Json probe = fx::probe_file(path);
  const core::Json* audio = fx::probed_stream(probe, "audio");
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(fx::text_of(audio, "profile"), "LC");
  EXPECT_EQ(fx::text_of(audio, "sample_rate"), "44100");
  EXPECT_EQ(fx::text_of(audio, "channels"), "1");
  EXPECT_NEAR(std::stod(fx::text_of(audio, "duration")), 2.0 + 123.0 / 44100, 0.01);
  EXPECT_EQ(fx::decode_complaints(path), "");
  // A rate no AAC encoder takes is refused, and the begun file goes.
  auto refused = write_sound_file(folder / "bad.m4a", samples, 7, 1, 96000);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().rfind("The sound couldn’t be written (0x", 0), 0u) << refused.error();
  EXPECT_FALSE(fs::exists(folder / "bad.m4a"));
}

}  // namespace
}  // namespace fotarium::media
