#include "media/transcode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <vector>

#include "media/tests/encoded_fixtures.h"
#include "media/tests/video_fixtures.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::media {
namespace {

using core::TempFolder;
namespace fs = std::filesystem;
namespace fx = fixtures;

// A test pattern of `seconds` at `rate` frames per second and `size`, with a tone when
// `sound` names its layout ("44100:1"), as H.264 made by ffmpeg; `extra` goes before the
// output name.
bool make_source(const fs::path& path, const std::string& size, const std::string& rate, double seconds,
                 const std::string& sound = "", const std::string& extra = "") {
  std::string arguments = "-f lavfi -i testsrc=size=" + size + ":rate=" + rate + ":duration=" + std::to_string(seconds);
  if (!sound.empty()) {
    auto colon = sound.find(':');
    arguments += " -f lavfi -i sine=frequency=440:sample_rate=" + sound.substr(0, colon) +
                 ":duration=" + std::to_string(seconds) + " -ac " + sound.substr(colon + 1) + " -c:a aac";
  }
  arguments += " -c:v libx264 -preset ultrafast -pix_fmt yuv420p " + extra + " " + fx::shell_quoted(path);
  return fx::run_ffmpeg(arguments);
}

TranscodeSettings settings_of(std::uint32_t width, std::uint32_t height) {
  TranscodeSettings settings;
  settings.width = width;
  settings.height = height;
  settings.video_bitrate = 300000;
  return settings;
}

struct Outcome {
  std::expected<void, std::string> result;
  std::vector<double> progress;
};

Outcome transcode(const fs::path& source, const fs::path& destination, const TranscodeSettings& settings,
              bool cancelled = false) {
  std::atomic<bool> cancel = cancelled;
  Outcome run;
  run.result = transcode_video(source, destination, settings, cancel, [&](double p) { run.progress.push_back(p); });
  return run;
}

TEST(Transcode, ACopyWithSoundReadsBackAsOurVideo) {
  TempFolder folder;
  ASSERT_TRUE(make_source(folder / "source.mp4", "96x64", "10", 3, "44100:1"));
  TranscodeSettings settings = settings_of(65, 49);  // made even: 64 × 48
  settings.sound_bitrate = 128000;
  Outcome run = transcode(folder / "source.mp4", folder / "copy.mp4", settings);
  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  fx::expect_our_video(folder / "copy.mp4", false, "10/1", 30, 10);
  core::Json probe = fx::probe_file(folder / "copy.mp4");
  const core::Json* video = fx::probed_stream(probe, "video");
  EXPECT_EQ(fx::text_of(video, "width"), "64");
  EXPECT_EQ(fx::text_of(video, "height"), "48");
  const core::Json* audio = fx::probed_stream(probe, "audio");
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(fx::text_of(audio, "profile"), "LC");
  EXPECT_EQ(fx::text_of(audio, "sample_rate"), "44100");
  EXPECT_EQ(fx::text_of(audio, "channels"), "1");
  ASSERT_FALSE(run.progress.empty());
  EXPECT_EQ(run.progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
}

TEST(Transcode, TheSmallestSourcesMakeWholeCopies) {
  TempFolder folder;
  for (const TinyClip& clip : tiny_clips()) {
    SCOPED_TRACE(clip.name);
    fs::path source = make_tiny_clip(clip, folder.path());
    Outcome run = transcode(source, folder / "copy.mp4", settings_of(16, 16));
    ASSERT_TRUE(run.result.has_value()) << run.result.error();
    core::Json probe = fx::probe_file(folder / "copy.mp4");
    const core::Json* video = fx::probed_stream(probe, "video");
    EXPECT_EQ(fx::text_of(video, "width"), "16");
    EXPECT_EQ(fx::text_of(video, "nb_read_frames"), "5");
  }
}

// A copy of a file cut short, or with a damaged picture, holds every picture ffmpeg gets
// from it and its sound.
TEST(Transcode, DamagedSourcesAreCopiedAsFarAsTheyDecode) {
  TempFolder folder;
  struct Case {
    const char* name;
    const char* options;
    bool cut;
  };
  for (const Case& c : {Case{"cut.mp4", "-movflags +faststart", true}, Case{"cut.mkv", "", true},
                        Case{"broken.mp4", "", false}}) {
    SCOPED_TRACE(c.name);
    fs::path source = folder / c.name;
    ASSERT_TRUE(make_source(source, "64x48", "25", 4, "48000:2", c.options));
    if (c.cut) {
      cut_file(source, 0.7);
    } else {
      break_video_packet(source, 40);
    }
    TranscodeSettings settings = settings_of(64, 48);
    settings.sound_bitrate = 128000;
    Outcome run = transcode(source, folder / "copy.mp4", settings);
    ASSERT_TRUE(run.result.has_value()) << run.result.error();
    core::Json probe = fx::probe_file(folder / "copy.mp4");
    EXPECT_EQ(fx::text_of(fx::probed_stream(probe, "video"), "nb_read_frames"),
              std::to_string(ffprobe_frame_count(source)));
    EXPECT_NE(fx::probed_stream(probe, "audio"), nullptr);
  }
}

TEST(Transcode, RefusesTooSmallCopiesAndCopiesOverTheOriginalUnderAnyName) {
  TempFolder folder;
  fs::path source = folder / "source.mp4";
  ASSERT_TRUE(make_source(source, "64x48", "10", 1));
  const auto size = fs::file_size(source);
  Outcome small = transcode(source, folder / "copy.mp4", settings_of(15, 64));
  ASSERT_FALSE(small.result.has_value());
  EXPECT_EQ(small.result.error(), "The copy’s size is too small.");
  EXPECT_FALSE(fs::exists(folder / "copy.mp4"));
  fs::create_directory(folder / "sub");
  fs::create_symlink(source, folder / "link.mp4");
  fs::create_hard_link(source, folder / "hard.mp4");
  for (fs::path same : {source, folder / "sub" / ".." / "source.mp4", folder / "link.mp4", folder / "hard.mp4",
                        fs::path(folder.path().string() + "//source.mp4")}) {
    Outcome run = transcode(source, same, settings_of(64, 48));
    ASSERT_FALSE(run.result.has_value()) << same;
    EXPECT_EQ(run.result.error(), "The copy can’t replace the original.") << same;
    EXPECT_EQ(fs::file_size(source), size) << "the source is untouched";
  }
}

TEST(Transcode, MissingSourcesAndSourcesWithoutVideoFailAtOnce) {
  TempFolder folder;
  ASSERT_TRUE(fx::run_ffmpeg("-f lavfi -i sine=duration=1 -c:a aac " + fx::shell_quoted(folder / "sound.m4a")));
  struct Case {
    fs::path source;
    const char* error;
  };
  for (const Case& c : {Case{folder / "missing.mp4", "This file can’t be found."},
                        Case{folder.path(), "This file can’t be found."},
                        Case{folder / "sound.m4a", "This file has no video in it."}}) {
    Outcome run = transcode(c.source, folder / "copy.mp4", settings_of(64, 48));
    ASSERT_FALSE(run.result.has_value());
    EXPECT_EQ(run.result.error(), c.error);
    EXPECT_FALSE(fs::exists(folder / "copy.mp4"));
  }
}

TEST(Transcode, ATurnedPhoneClipIsEncodedUnturnedAndFinishedWithItsRotation) {
  TempFolder folder;
  fs::path source = folder / "phone.mp4";
  // ffmpeg keeps the rotate tag only when copying: encode, then copy with the tag.
  ASSERT_TRUE(make_source(folder / "plain.mp4", "64x48", "10", 1));
  ASSERT_TRUE(fx::run_ffmpeg("-i " + fx::shell_quoted(folder / "plain.mp4") + " -c copy -metadata:s:v:0 rotate=90 " +
                             fx::shell_quoted(source)));
  Outcome run = transcode(source, folder / "copy.mp4", settings_of(48, 64));
  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  core::Json probe = fx::probe_file(folder / "copy.mp4");
  const core::Json* video = fx::probed_stream(probe, "video");
  EXPECT_EQ(fx::text_of(video, "width"), "64");
  EXPECT_EQ(fx::text_of(video, "height"), "48");
  // The copy is to be shown turned as the source is.
  std::string turn = fx::ffprobe_entry(source, "stream_side_data=rotation", "-select_streams v:0");
  EXPECT_FALSE(turn.empty());
  EXPECT_EQ(fx::ffprobe_entry(folder / "copy.mp4", "stream_side_data=rotation", "-select_streams v:0"), turn);
}

TEST(Transcode, TrimsToTheTimeRangeAndStartsTheCopyAtZero) {
  TempFolder folder;
  fs::path source = folder / "source.mp4";
  ASSERT_TRUE(make_source(source, "64x48", "30", 4, "48000:2"));
  TranscodeSettings settings = settings_of(64, 48);
  settings.start = 1.0;
  settings.end = 2.0;
  settings.sound_bitrate = 96000;
  Outcome run = transcode(source, folder / "copy.mp4", settings);
  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  fx::expect_our_video(folder / "copy.mp4", false, "30/1", 30, 30);
  core::Json probe = fx::probe_file(folder / "copy.mp4");
  EXPECT_NEAR(std::stod(fx::text_of(fx::probed_stream(probe, "audio"), "duration")), 1.0, 0.05);
  ASSERT_GE(run.progress.size(), 2u);
  EXPECT_NEAR(run.progress[run.progress.size() - 2], 29.0 / 30, 0.01);
}

TEST(Transcode, FrameRatesAreLoweredByDroppingFramesAndKeptOtherwise) {
  TempFolder folder;
  fs::path source = folder / "ntsc.mp4";
  ASSERT_TRUE(make_source(source, "64x48", "30000/1001", 3));
  struct Case {
    std::optional<double> asked;
    const char* rate;
    int frames;
  };
  // 30 isn't more than 0.01 below 29.97: the source's rate stays.
  for (const Case& c : {Case{std::nullopt, "30000/1001", 90}, Case{30.0, "30000/1001", 90}, Case{15.0, "15/1", 45}}) {
    TranscodeSettings settings = settings_of(64, 48);
    settings.frame_rate = c.asked;
    Outcome run = transcode(source, folder / "copy.mp4", settings);
    ASSERT_TRUE(run.result.has_value()) << run.result.error();
    const double fps = c.frames / 3.0 > 20 ? 30000.0 / 1001 : 15.0;
    fx::expect_our_video(folder / "copy.mp4", false, c.rate, c.frames, fps);
  }
}

TEST(Transcode, SoundIsBroughtToAnEncoderLayout) {
  TempFolder folder;
  fs::path source = folder / "surround.mp4";
  ASSERT_TRUE(make_source(source, "64x48", "10", 1, "32000:6"));
  TranscodeSettings settings = settings_of(64, 48);
  settings.sound_bitrate = 128000;
  Outcome run = transcode(source, folder / "copy.mp4", settings);
  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  core::Json probe = fx::probe_file(folder / "copy.mp4");
  const core::Json* audio = fx::probed_stream(probe, "audio");
  EXPECT_EQ(fx::text_of(audio, "sample_rate"), "48000");
  EXPECT_EQ(fx::text_of(audio, "channels"), "2");
  EXPECT_EQ(fx::decode_complaints(folder / "copy.mp4"), "");
  // Without a sound bit rate the copy has no sound.
  Outcome silent = transcode(source, folder / "silent.mp4", settings_of(64, 48));
  ASSERT_TRUE(silent.result.has_value());
  core::Json silent_probe = fx::probe_file(folder / "silent.mp4");
  EXPECT_EQ(fx::probed_stream(silent_probe, "audio"), nullptr);
}

TEST(Transcode, TheFrameFilterSeesEveryPictureAndItsChangesAreEncoded) {
  TempFolder folder;
  fs::path source = folder / "source.mp4";
  ASSERT_TRUE(make_source(source, "64x48", "10", 1));
  TranscodeSettings settings = settings_of(64, 48);
  int calls = 0;
  settings.frame_filter = std::make_shared<FrameFilter>([&](std::span<std::uint8_t> nv12, std::uint32_t w,
                                                            std::uint32_t h) {
    ++calls;
    EXPECT_EQ(nv12.size(), std::size_t{w} * h * 3 / 2);
    std::fill(nv12.begin(), nv12.begin() + w * h, 16);   // black
    std::fill(nv12.begin() + w * h, nv12.end(), 128);
  });
  Outcome run = transcode(source, folder / "copy.mp4", settings);
  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  EXPECT_EQ(calls, 10);
  auto luma = core::command_output("ffmpeg -nostdin -v error -i " + fx::shell_quoted(folder / "copy.mp4") +
                                   " -frames:v 1 -f rawvideo -pix_fmt yuv420p -");
  ASSERT_TRUE(luma.has_value());
  ASSERT_EQ(luma->size(), 64u * 48 * 3 / 2);
  for (std::size_t i = 0; i < 64 * 48; ++i) ASSERT_NEAR(static_cast<unsigned char>((*luma)[i]), 16, 3);
}

TEST(Transcode, ACancelledCopyEndsAtOnceAndLeavesNoFile) {
  TempFolder folder;
  fs::path source = folder / "source.mp4";
  ASSERT_TRUE(make_source(source, "64x48", "10", 1));
  Outcome run = transcode(source, folder / "copy.mp4", settings_of(64, 48), true);
  ASSERT_FALSE(run.result.has_value());
  EXPECT_EQ(run.result.error(), "Cancelled");
  EXPECT_TRUE(run.progress.empty());
  EXPECT_FALSE(fs::exists(folder / "copy.mp4"));
}

TEST(Transcode, HevcCopiesOnlyInSoftwareWhenTheEnvironmentSaysSo) {
  core::ScopedEnv env("ZT_MEDIA_NO_HARDWARE", "");
  TempFolder folder;
  fs::path source = folder / "source.mp4";
  ASSERT_TRUE(make_source(source, "64x48", "25", 3));
  TranscodeSettings settings = settings_of(64, 48);
  settings.hevc = true;
  Outcome run = transcode(source, folder / "copy.mp4", settings);
  ASSERT_TRUE(run.result.has_value()) << run.result.error();
  fx::expect_our_video(folder / "copy.mp4", true, "25/1", 75, 25);
}

}  // namespace
}  // namespace fotarium::media
