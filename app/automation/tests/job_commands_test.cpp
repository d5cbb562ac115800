#include "app/automation/job_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <fmt/format.h>

#include "app/automation/commands.h"
#include "app/state/app_state.h"
#include "media/tests/video_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

namespace fs = std::filesystem;

// ffmpeg's codec names as the probe names them.
std::string our_codec_name(const std::string& ffmpeg_name) {
  static const std::map<std::string, std::string> names = {
      {"h264", "H.264"}, {"hevc", "HEVC"}, {"mpeg4", "MPEG-4"}, {"aac", "AAC"}, {"mp3", "MP3"}, {"opus", "Opus"}};
  auto found = names.find(ffmpeg_name);
  return found == names.end() ? ffmpeg_name : found->second;
}

// The line as ffprobe's reading of the same file gives it.
std::string line_from_ffprobe(const fs::path& path) {
  core::Json probe = media::ffprobe(path);
  const core::Json* video = media::first_stream(probe, "video");
  const core::Json* audio = media::first_stream(probe, "audio");
  double fps = 0;
  if (video != nullptr) {
    std::string rate = media::text_of(video, "avg_frame_rate");
    std::size_t slash = rate.find('/');
    double denominator = std::stod(rate.substr(slash + 1));
    if (denominator != 0) fps = std::round(std::stod(rate.substr(0, slash)) / denominator * 1000) / 1000;
  }
  std::string sound = audio == nullptr ? "none" : our_codec_name(media::text_of(audio, "codec_name"));
  return fmt::format("probe {}: {}x{} {:.2f} fps {:.2f} s video={} audio={} {} bytes", path.filename().string(),
                     media::number_of(video, "width"), media::number_of(video, "height"), fps,
                     std::stod(media::text_of(probe.find("format"), "duration")),
                     video == nullptr ? "-" : our_codec_name(media::text_of(video, "codec_name")), sound,
                     fs::file_size(path));
}

TEST(JobCommands, ProbeLineAgreesWithFfprobe) {
  core::TempFolder folder;
  const std::pair<const char*, const char*> clips[] = {
      {"h264 and aac.mp4",
       "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 "
       "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest"},
      {"silent.mp4", "-f lavfi -i testsrc=size=176x144:rate=30000/1001:duration=1 -c:v mpeg4"},
      {"tone.m4a", "-f lavfi -i sine=frequency=440:duration=1.5 -c:a aac"},
  };
  for (const auto& [name, arguments] : clips) {
    fs::path path = folder / name;
    ASSERT_TRUE(media::make_with_ffmpeg(arguments, path));
    EXPECT_EQ(probe_report_line(path), line_from_ffprobe(path)) << name;
  }

  std::ofstream(folder / "notes.mp4") << "plain words";
  EXPECT_EQ(probe_report_line(folder / "notes.mp4"), "probe notes.mp4: This file can’t be read as a video. (11 bytes)");
  EXPECT_EQ(probe_report_line(folder / "missing.mp4"), "probe missing.mp4: This file can’t be found. (0 bytes)");
}

TEST(JobCommands, TestClipWritesAClipAndPrintsItsProbeLine) {
  core::TempFolder folder;
  AppState state;
  struct Case {
    std::string arguments;
    fs::path written;  // empty: nothing is written
    bool sound;
  };
  const Case cases[] = {
      {"2 320 240 silent " + (folder / "a/b/silent.mp4").string(), folder / "a/b/silent.mp4", false},
      {"  1.5\t+160 120 audio " + (folder / "tone.mp4").string() + " and more", folder / "tone.mp4", true},
      {"1 64 64 anything " + (folder / "any.mp4").string(), folder / "any.mp4", true},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    auto done = test_clip_command(state, c.arguments);
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done) << c.arguments << ": " << done.error();
    EXPECT_EQ(printed, "automation: " + line_from_ffprobe(c.written) + "\n");
    EXPECT_EQ(media::first_stream(media::ffprobe(c.written), "audio") != nullptr, c.sound) << c.arguments;
  }
}

TEST(JobCommands, TestClipRefusesMalformedArgumentsAndPassesOnTheWritersError) {
  core::TempFolder folder;
  AppState state;
  const std::string usage(kTestClipUsage);
  const std::string path = (folder / "clip.mp4").string();
  const std::pair<std::string, std::string> cases[] = {
      {"2 320 240 audio", usage},
      {"", usage},
      {"two 320 240 audio " + path, usage},
      {"inf 320 240 audio " + path, usage},
      {"-infinity 320 240 audio " + path, usage},
      {"2 -320 240 audio " + path, usage},
      {"2 320 240.5 audio " + path, usage},
      {"2 320 99999999999 audio " + path, usage},
      {"0 320 240 silent " + (folder / "zero/clip.mp4").string(), "A test clip needs a length."},
      {"-1 320 240 silent " + path, "A test clip needs a length."},
  };
  for (const auto& [arguments, error] : cases) {
    testing::internal::CaptureStdout();
    auto done = test_clip_command(state, arguments);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << arguments;
    EXPECT_EQ(done, std::unexpected(error)) << arguments;
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_directory(folder / "zero")) << "the folder is made before the writer runs";
}

TEST(JobCommands, TestClipIsInTheAutomationRegistry) {
  AutomationRunner runner;
  runner.registry = automation_registry();
  AppState state;
  auto outcome = run_automation_command(runner, state, "test-clip", "2 320 240");
  EXPECT_EQ(outcome, std::unexpected(std::string(kTestClipUsage)));
}

TEST(JobCommands, WaitStepTakesFinishedActivitiesOffTheBoard) {
  AppState state;
  ActivityHandle finished = activity_start(state.activities, "Making a Reel", "", true);
  ActivityHandle running = activity_start(state.activities, "Sending", "", true);
  activity_finish(finished, ActivityOutcome::failed("It stopped."));
  jobs_wait_step(state);
  ASSERT_EQ(state.activities.activities.size(), 1u);
  EXPECT_EQ(state.activities.activities[0].id, running.id);
  ASSERT_EQ(state.activities.notices.size(), 1u);
  EXPECT_EQ(state.activities.notices[0].key, fmt::format("job-{}", finished.id));
}

TEST(SheetChecks, EachCheckIsPrintedThenTheSummaryAndFailuresStillSucceed) {
  struct Case {
    const char* what;
    std::vector<SelfTestCheck> checks;
    std::string printed;
  } cases[] = {
      {"one failing",
       {{"titles", true, ""}, {"layout", false, "preview 400"}, {"tint", true, "128"}},
       "automation: ok  titles\nautomation: FAILED layout: preview 400\nautomation: ok  tint\n"
       "automation: sheet checks: 2 passed, 1 failed\n"},
      {"none", {}, "automation: sheet checks: 0 passed, 0 failed\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    auto ran = sheet_checks_command([&] { return c.checks; });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
    EXPECT_TRUE(ran.has_value()) << c.what;
  }
  // A failure inside the checks' thread ends as an error and nothing is printed.
  testing::internal::CaptureStdout();
  auto stopped = sheet_checks_command([]() -> std::vector<SelfTestCheck> { throw std::runtime_error("broken"); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(stopped, std::unexpected(std::string("the checks stopped")));
}

TEST(SheetChecks, TheSheetsOwnChecksPassThroughTheRegistry) {
  for (const SelfTestCheck& check : selftest_reel_and_send()) EXPECT_TRUE(check.passed) << check.name << ": " << check.detail;
  AutomationRunner runner;
  runner.registry = automation_registry();
  AppState state;
  testing::internal::CaptureStdout();
  auto outcome = run_automation_command(runner, state, "sheet-checks", "ignored words");
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(outcome.has_value());
  EXPECT_NE(printed.find("automation: ok  a 3:2 picture in a 48 by 36 tile shows its middle\n"), std::string::npos);
  EXPECT_NE(printed.find(" passed, 0 failed\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace fotarium::app
