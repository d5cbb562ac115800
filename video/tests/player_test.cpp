// The preview player on videos that ffmpeg writes: frames keep coming with growing serial
// numbers, a seek shows the picture of the asked time, a pause holds the position, the
// sound follows the muted flag and a machine without sound still plays the picture, and
// dropping the handle ends the thread.
#include "video/player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/video/uuid.h"
#include "media/tests/video_fixtures.h"
#include "media/video_probe.h"
#include "testing/temp_folder.h"
#include "video/mix.h"

namespace fotarium::video {
namespace {

using namespace std::chrono_literals;
using media::make_turned_with_ffmpeg;
using media::make_with_ffmpeg;

// The player's timeline of a whole file at its own size, with its sound when it has any.
std::shared_ptr<const RenderTimeline> whole_file(const std::filesystem::path& path, double* fps = nullptr) {
  auto info = media::probe_video(path);
  EXPECT_TRUE(info.has_value()) << path;
  if (!info) return nullptr;
  core::video::Clip clip;
  clip.id = core::video::new_uuid();
  clip.asset_id = "preview";
  clip.out = info->duration;
  RenderAsset asset{path.string(), false, info->fps, std::max(info->width, 2u), std::max(info->height, 2u),
                    info->rotation};
  auto timeline = render_timeline_new({clip}, {}, {{"preview", asset}}, asset.width & ~1u, asset.height & ~1u);
  if (info->has_audio) {
    timeline.mix = std::make_shared<const MixPlan>(mix_plan_new(timeline.clips, {}, {{"preview", path.string()}}, {}));
  }
  if (fps) *fps = info->fps;
  return std::make_shared<const RenderTimeline>(std::move(timeline));
}

platform::audio::SoundDevices no_sound_device() {
  platform::audio::SoundDevices devices;
  devices.open_render = []() -> std::expected<std::unique_ptr<platform::audio::RenderStream>,
                                              platform::audio::DeviceFailure> {
    return std::unexpected(platform::audio::DeviceFailure{platform::audio::DeviceFailureKind::no_device});
  };
  return devices;
}

ShownFrame shown_copy(const PlayerHandle& player) {
  std::lock_guard lock(player.shared->shown_mutex);
  return player.shared->shown;
}

// Waits until the condition holds, up to a limit generous enough for a loaded machine.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 5000ms) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

int player_threads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "editor-player") ++count;
  }
  return count;
}

// Each test's players end before its process does: a thread still decoding must not
// outlive the libraries' globals.
class PlayersEnd : public ::testing::Environment {
 public:
  void TearDown() override { EXPECT_TRUE(player_threads_wait(5000ms)); }
};
const auto* const players_end = ::testing::AddGlobalTestEnvironment(new PlayersEnd);

struct Sample {
  const char* name;
  std::string arguments;  // ffmpeg's input and output options
  int rotate = 0;         // a rotation tag, copied in after encoding
};

std::vector<Sample> samples() {
  const std::string picture = "-f lavfi -i testsrc=size=160x90:rate=25:duration=4 ";
  const std::string sound = "-f lavfi -i sine=frequency=440:duration=4 ";
  std::vector<Sample> list = {
      {"h264.mp4", picture + sound + "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest"},
      {"phone.mp4", picture + "-c:v libx264 -pix_fmt yuv420p", 90},
      {"narrow.mp4", "-f lavfi -i testsrc=size=8x64:rate=25:duration=4 -c:v libx264 -pix_fmt yuv420p"},
      {"silent.mov", picture + "-c:v libx264 -pix_fmt yuv420p -an"},
      {"fragmented.mp4",
       picture + sound + "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest -movflags frag_keyframe+empty_moov"},
  };
  if (media::hevc_encoder_available() || core::run_command("ffmpeg -hide_banner -encoders 2>/dev/null | grep -q libx265").status == 0) {
    list.push_back({"hevc.mov", picture + "-c:v libx265 -pix_fmt yuv420p -tag:v hvc1 -x265-params log-level=none"});
  }
  return list;
}

TEST(PreviewPlayer, PlaysVideosOtherProgramsWriteWithGrowingSerialsAndNoSoundDevice) {
  core::TempFolder folder;
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    auto path = folder / sample.name;
    bool made = sample.rotate ? make_turned_with_ffmpeg(sample.arguments, sample.rotate, path)
                              : make_with_ffmpeg(sample.arguments, path);
    ASSERT_TRUE(made);
    double fps = 0;
    auto timeline = whole_file(path, &fps);
    ASSERT_TRUE(timeline);
    PlayerHandle player = player_start(fps, {}, no_sound_device());
    player.send(TimelineCommand{timeline});
    player_seek(player, 0);
    player_set_playing(player, true);

    // Ten frames, or fewer when a loaded machine renders too slowly and the player skips
    // late frames on its way to the end.
    std::vector<std::uint64_t> serials;
    ASSERT_TRUE(eventually(
        [&] {
          ShownFrame shown = shown_copy(player);
          if (serials.empty() || serials.back() != shown.serial) serials.push_back(shown.serial);
          return shown.serial >= 10 || !player.shared->playing.load();
        },
        10000ms));
    EXPECT_GE(shown_copy(player).serial, 3u);
    for (std::size_t i = 1; i < serials.size(); ++i) EXPECT_GT(serials[i], serials[i - 1]);

    ShownFrame shown = shown_copy(player);
    EXPECT_EQ(shown.frame.width, timeline->width);
    EXPECT_EQ(shown.frame.height, timeline->height);
    EXPECT_EQ(shown.frame.pixels.size(), std::size_t{timeline->width} * timeline->height * 4);
    EXPECT_GT(player.shared->position.load(), 0.0);
  }
}

TEST(PreviewPlayer, TurnsAPhoneVideoUprightAtItsDisplayedSize) {
  core::TempFolder folder;
  auto path = folder / "turned.mp4";
  // Left half red, right half blue as stored; ffmpeg's own reading of the tag shows the
  // blue half on top, and so must the player.
  ASSERT_TRUE(make_turned_with_ffmpeg(
      "-f lavfi -i color=c=red:size=32x32:rate=10:duration=1 -f lavfi -i color=c=blue:size=32x32:rate=10:duration=1 "
      "-filter_complex hstack -c:v libx264 -pix_fmt yuv444p -qp 0",
      90, path));
  auto timeline = whole_file(path);
  ASSERT_TRUE(timeline);
  ASSERT_EQ(timeline->width, 32u);
  ASSERT_EQ(timeline->height, 64u);
  PlayerHandle player = player_start(10, {}, no_sound_device());
  player.send(TimelineCommand{timeline});
  player_seek(player, 0.3);
  ASSERT_TRUE(eventually([&] { return shown_copy(player).serial >= 1; }));
  ShownFrame shown = shown_copy(player);
  auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &shown.frame.pixels[(std::size_t{y} * 32 + x) * 4]; };
  auto ffmpeg_top = core::run_command("ffmpeg -nostdin -v error -i " + core::shell_quoted(path) +
                                      " -frames:v 1 -f rawvideo -pix_fmt rgb24 - | od -An -tu1 -N3");
  EXPECT_EQ(core::lines_of(ffmpeg_top.output).at(0), "   0   0 255");
  EXPECT_GT(pixel(16, 8)[2], 200);
  EXPECT_LT(pixel(16, 8)[0], 60);
  EXPECT_GT(pixel(16, 56)[0], 200);
  EXPECT_LT(pixel(16, 56)[2], 60);
}

TEST(PreviewPlayer, ATruncatedFilePlaysWhatIsThereAndStopsAtTheEnd) {
  core::TempFolder folder;
  auto whole = folder / "whole.mp4";
  // The index first, so that the file still opens after its second half is cut away.
  ASSERT_TRUE(make_with_ffmpeg("-f lavfi -i testsrc=size=160x90:rate=25:duration=2 -c:v libx264 -pix_fmt yuv420p "
                               "-movflags +faststart",
                               whole));
  auto cut = folder / "cut.mp4";
  std::filesystem::copy_file(whole, cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
  auto timeline = whole_file(cut);
  ASSERT_TRUE(timeline);
  PlayerHandle player = player_start(25, {}, no_sound_device());
  player.send(TimelineCommand{timeline});
  player_set_playing(player, true);
  ASSERT_TRUE(eventually([&] { return !player.shared->playing.load(); }, 10000ms));
  EXPECT_DOUBLE_EQ(player.shared->position.load(), timeline->duration);
  ShownFrame shown = shown_copy(player);
  EXPECT_GT(shown.serial, 5u);
  EXPECT_EQ(shown.frame.pixels.size(), std::size_t{timeline->width} * timeline->height * 4);
}

class PlayerOnColours : public ::testing::Test {
 protected:
  // One second of red, then one of blue, then one of green: a frame's colour tells its time.
  void SetUp() override {
    path_ = folder_ / "colours.mp4";
    ASSERT_TRUE(make_with_ffmpeg(
        "-f lavfi -i color=c=red:size=64x36:rate=25:duration=1 -f lavfi -i color=c=blue:size=64x36:rate=25:duration=1 "
        "-f lavfi -i color=c=green:size=64x36:rate=25:duration=1 -filter_complex concat=n=3:v=1 "
        "-c:v libx264 -pix_fmt yuv420p -g 50",
        path_));
    timeline_ = whole_file(path_);
    ASSERT_TRUE(timeline_);
  }

  static char colour_of(const ShownFrame& shown) {
    if (shown.frame.pixels.size() < 4) return '?';
    const std::uint8_t* p = &shown.frame.pixels[(std::size_t{18} * shown.frame.width + 32) * 4];
    if (p[0] > 180 && p[1] < 80 && p[2] < 80) return 'r';
    if (p[2] > 180 && p[0] < 80 && p[1] < 80) return 'b';
    if (p[1] > 80 && p[0] < 80 && p[2] < 80) return 'g';
    return '?';
  }

  core::TempFolder folder_;
  std::filesystem::path path_;
  std::shared_ptr<const RenderTimeline> timeline_;
};

TEST_F(PlayerOnColours, APausedSeekShowsThePictureOfTheAskedTime) {
  PlayerHandle player = player_start(25, {}, no_sound_device());
  player.send(TimelineCommand{timeline_});
  struct Case {
    double seconds;
    char colour;
  };
  // Backwards and forwards, across key frames and within one.
  ASSERT_TRUE(eventually([&] { return shown_copy(player).serial >= 1; }));
  for (Case c : {Case{1.5, 'b'}, Case{0.4, 'r'}, Case{2.6, 'g'}, Case{1.04, 'b'}, Case{0.96, 'r'}, Case{-3, 'r'}}) {
    SCOPED_TRACE(c.seconds);
    player_seek(player, c.seconds);
    double target = std::max(c.seconds, 0.0);
    ASSERT_TRUE(eventually([&] { return std::abs(shown_copy(player).time - target) < 0.02; }))
        << "shown: " << shown_copy(player).time;
    EXPECT_EQ(colour_of(shown_copy(player)), c.colour);
  }
}

TEST_F(PlayerOnColours, PausingHoldsThePositionAndPlayingOnResumesFromIt) {
  PlayerHandle player = player_start(25, {}, no_sound_device());
  player.send(TimelineCommand{timeline_});
  player_seek(player, 1.2);
  player_set_playing(player, true);
  ASSERT_TRUE(eventually([&] { return player.shared->position.load() > 1.4; }));
  player_set_playing(player, false);
  // The pause shows one still at the position it stopped at; then nothing moves.
  std::uint64_t last = shown_copy(player).serial;
  ASSERT_TRUE(eventually([&] {
    std::this_thread::sleep_for(300ms);
    std::uint64_t now = shown_copy(player).serial;
    return std::exchange(last, now) == now;
  }));
  double held = player.shared->position.load();
  std::uint64_t serial = shown_copy(player).serial;
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(player.shared->position.load(), held);
  EXPECT_EQ(shown_copy(player).serial, serial);
  EXPECT_LT(held, timeline_->duration);

  player_set_playing(player, true);
  ASSERT_TRUE(eventually([&] { return player.shared->position.load() > held + 0.2; }));
  EXPECT_LT(player.shared->position.load(), held + 2.0);
}

TEST_F(PlayerOnColours, PlaysToTheEndThenStopsAndStartsOverWhenToldToPlay) {
  PlayerHandle player = player_start(25, {}, no_sound_device());
  player.send(TimelineCommand{timeline_});
  player_seek(player, 2.7);
  player_set_playing(player, true);
  ASSERT_TRUE(eventually([&] { return !player.shared->playing.load(); }));
  EXPECT_DOUBLE_EQ(player.shared->position.load(), timeline_->duration);
  EXPECT_EQ(colour_of(shown_copy(player)), 'g');

  player_set_playing(player, true);
  ASSERT_TRUE(eventually([&] { return colour_of(shown_copy(player)) == 'r'; }));
  EXPECT_LT(player.shared->position.load(), 1.0);
}

TEST_F(PlayerOnColours, DroppingTheHandleEndsTheThreadPlayingOrNot) {
  int before = player_threads();
  for (bool playing : {false, true}) {
    SCOPED_TRACE(playing);
    {
      PlayerHandle player = player_start(25, {}, no_sound_device());
      player.send(TimelineCommand{timeline_});
      player_set_playing(player, playing);
      ASSERT_TRUE(eventually([&] { return shown_copy(player).serial >= 1; }));
      EXPECT_GT(player_threads(), before);  // the decoder's own threads carry the name too
    }
    EXPECT_TRUE(eventually([&] { return player_threads() == before; }, 1000ms));
    EXPECT_EQ(player_threads_running(), 0);
  }
}

// A stand-in output that records what it was given.
using platform::FailureCode;

struct RecordingStream : platform::audio::RenderStream {
  struct Log {
    std::mutex mutex;
    std::vector<float> samples;
  };
  explicit RecordingStream(std::shared_ptr<Log> log) : log(std::move(log)) {}
  std::uint32_t buffer_frames() const override { return platform::audio::kBufferFrames; }
  std::expected<std::uint32_t, FailureCode> queued_frames() override { return 0; }
  std::expected<void, FailureCode> write(std::span<const float> samples, std::uint32_t frames) override {
    std::lock_guard lock(log->mutex);
    log->samples.insert(log->samples.end(), samples.begin(), samples.begin() + frames * 2);
    std::this_thread::sleep_for(1ms);
    return {};
  }
  std::expected<void, FailureCode> start() override { return {}; }
  void stop() override {}
  std::shared_ptr<Log> log;
};

TEST(PreviewPlayer, SoundFollowsTheMutedFlag) {
  core::TempFolder folder;
  auto path = folder / "tone.mp4";
  ASSERT_TRUE(make_with_ffmpeg("-f lavfi -i testsrc=size=64x36:rate=25:duration=3 -f lavfi -i "
                               "sine=frequency=440:duration=3 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest",
                               path));
  auto timeline = whole_file(path);
  ASSERT_TRUE(timeline);
  auto log = std::make_shared<RecordingStream::Log>();
  platform::audio::SoundDevices devices;
  devices.open_render = [log]() -> std::expected<std::unique_ptr<platform::audio::RenderStream>,
                                                 platform::audio::DeviceFailure> {
    return std::make_unique<RecordingStream>(log);
  };
  auto loudest = [&] {
    std::lock_guard lock(log->mutex);
    float peak = 0;
    for (float s : log->samples) peak = std::max(peak, std::abs(s));
    log->samples.clear();
    return peak;
  };

  PlayerHandle player = player_start(25, {}, devices);
  player.send(TimelineCommand{timeline});
  player_set_playing(player, true);
  // The sound is decoded before it starts: slow on a loaded machine.
  ASSERT_TRUE(eventually(
      [&] {
        std::lock_guard lock(log->mutex);
        return log->samples.size() > 20000;
      },
      20000ms));
  // ffmpeg's sine is an eighth of full scale.
  EXPECT_GT(loudest(), 0.05f);

  player.shared->muted.store(true);
  // A run mixed just before the flag changed may still be on its way: drop two.
  auto written = [&] {
    std::lock_guard lock(log->mutex);
    return log->samples.size();
  };
  loudest();
  ASSERT_TRUE(eventually([&] { return written() >= 2 * 2048; }));
  loudest();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(log->mutex);
    return log->samples.size() > 20000;
  }));
  EXPECT_EQ(loudest(), 0.0f);
}

}  // namespace
}  // namespace fotarium::video
